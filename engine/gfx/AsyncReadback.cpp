/*
 * Copies GPU buffers and texture pixels into pooled staging buffers and passes the bytes to
 * callbacks later. Both kinds of request build a Pending, issue their copy and go through Enqueue,
 * which adds the fence; a request that failed takes the same queue with its error set and no
 * fence. Deliver takes entries from the front, Collect maps the staging buffer into a shared
 * scratch vector, Free returns the GL objects, and then the callback runs. All of it shares one
 * State without locks, so the calls belong on the thread that holds the GL context.
 */
#include "engine/gfx/AsyncReadback.h"

#include "engine/gfx/Capabilities.h"
#include "engine/gfx/ComputeBuffer.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <utility>
#include <vector>

namespace engine {

namespace {

// One request from its creation to its callback. It owns its fence and staging buffer through
// plain handles, which a move copies but does not clear, so only the moved-to object may be passed
// to Free.
struct Pending {
    std::uint64_t serial = 0;
    GLsync fence = nullptr; // null when no GL work was issued (an empty range, or an error)
    GLuint staging = 0;
    std::size_t readBytes = 0; // bytes copied into staging
    int width = 0, height = 0;
    // Textures are always read as RGBA (the one layout every GL and GLES reads back) and repacked to the
    // channels asked for.
    int channels = 4, readChannels = 4, componentBytes = 1;
    std::string error;
    AsyncReadback::Callback done;
};

// The capacity can be larger than the request using the buffer, since buffers are reused.
struct Staging {
    GLuint id = 0;
    std::size_t capacity = 0;
};

// Limits idle buffers only; any number may be busy at once.
constexpr size_t kMaxFreeStaging = 4;

struct State {
    // Ordered by serial, because a request takes its number and joins the queue within the same
    // call. Deliver relies on this to stop at the first serial that is too new.
    std::deque<Pending> queue;
    std::vector<Staging> freeStaging;
    // A Pending keeps only the buffer's id; this list remembers the capacity that belongs to it.
    std::vector<Staging> busyStaging;
    std::vector<std::uint8_t> scratch; // the bytes of the result being delivered
    std::uint64_t nextSerial = 1;
    GLuint fbo = 0; // holds a texture while its pixels are read
    bool polling = false;
};

State& S() {
    // Never destroyed: GL objects must not be deleted after the context is gone at exit.
    static auto* state = new State();
    return *state;
}

// An unsupported context does not refuse the request: the error travels with it, so the callback
// still runs, at delivery.
Pending NewRequest(AsyncReadback::Callback done) {
    assert(done && "AsyncReadback::Request needs a callback");
    Pending p;
    p.serial = S().nextSerial++;
    p.done = std::move(done);
    if (!Capabilities::SupportsAsyncReadback())
        p.error = "asynchronous read-back is not supported by this GL context";
    return p;
}

GLuint AcquireStaging(std::size_t bytes) {
    State& s = S();
    // Picks the smallest free buffer that is large enough. With 100, 400 and 200 bytes free and
    // 150 wanted, 100 is passed over, 400 is taken first and 200 then replaces it.
    auto best = s.freeStaging.end();
    for (auto it = s.freeStaging.begin(); it != s.freeStaging.end(); ++it)
        if (it->capacity >= bytes && (best == s.freeStaging.end() || it->capacity < best->capacity))
            best = it;
    Staging st;
    if (best != s.freeStaging.end()) {
        st = *best;
        s.freeStaging.erase(best);
    } else {
        st.capacity = bytes;
        glGenBuffers(1, &st.id);
        glBindBuffer(GL_COPY_WRITE_BUFFER, st.id);
        glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_STREAM_READ);
        glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    }
    s.busyStaging.push_back(st);
    return st.id;
}

void ReleaseStaging(GLuint id) {
    State& s = S();
    for (auto it = s.busyStaging.begin(); it != s.busyStaging.end(); ++it) {
        if (it->id != id) continue;
        if (s.freeStaging.size() < kMaxFreeStaging) {
            s.freeStaging.push_back(*it);
        } else {
            glDeleteBuffers(1, &it->id);
        }
        // The entry has been copied or its buffer deleted by now. Erasing invalidates the
        // iterator, so the loop must end here.
        s.busyStaging.erase(it);
        return;
    }
}

void Free(Pending& p) {
    if (p.fence) glDeleteSync(p.fence);
    if (p.staging) ReleaseStaging(p.staging);
    // Clearing the handles makes a second Free on the same object do nothing.
    p.fence = nullptr;
    p.staging = 0;
}

void Enqueue(Pending p) {
    // Without a staging buffer there is nothing to wait for: the fence stays null and Deliver
    // finishes the entry when it reaches the front.
    if (p.staging) {
        p.fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        glFlush(); // so that the fence is sure to signal without anyone waiting on it
    }
    S().queue.push_back(std::move(p));
}

// Copies the staging buffer into out, dropping the channels nobody asked for.
bool Collect(const Pending& p, std::vector<std::uint8_t>& out, std::string& error) {
    const size_t pixelIn = static_cast<size_t>(p.readChannels * p.componentBytes);
    const size_t pixelOut = static_cast<size_t>(p.channels * p.componentBytes);
    // A 10 x 10 RG8 read holds 400 bytes at 4 per pixel and comes out as 200 at 2 per pixel.
    // Buffer requests have 1 for both sizes, so their length is unchanged.
    out.resize(p.readBytes / pixelIn * pixelOut);
    // Mapping a range of length zero is a GL error, so an empty request succeeds before it gets
    // that far.
    if (p.readBytes == 0) return true;
    glBindBuffer(GL_COPY_READ_BUFFER, p.staging);
    const auto* src = static_cast<const std::uint8_t*>(
        glMapBufferRange(GL_COPY_READ_BUFFER, 0, static_cast<GLsizeiptr>(p.readBytes), GL_MAP_READ_BIT));
    bool ok = src != nullptr;
    if (ok && pixelIn == pixelOut) {
        std::memcpy(out.data(), src, p.readBytes);
    } else if (ok) {
        // Keeps the first bytes of each pixel, which are red, or red and green, and steps over the
        // rest.
        for (size_t in = 0, o = 0; in < p.readBytes; in += pixelIn, o += pixelOut)
            std::memcpy(out.data() + o, src + in, pixelOut);
    }
    if (ok) ok = glUnmapBuffer(GL_COPY_READ_BUFFER) == GL_TRUE; // false: the contents were lost while mapped
    glBindBuffer(GL_COPY_READ_BUFFER, 0);
    if (!ok) error = "the read-back's staging buffer could not be mapped";
    return ok;
}

} // namespace

void AsyncReadback::Request(const ComputeBuffer& buffer, Callback done) {
    Request(buffer, buffer.SizeBytes(), 0, std::move(done));
}

void AsyncReadback::Request(const ComputeBuffer& buffer, std::size_t bytes, std::size_t offset,
                            Callback done) {
    // Written as a subtraction because offset + bytes could wrap around and pass the test.
    assert(offset <= buffer.SizeBytes() && bytes <= buffer.SizeBytes() - offset &&
           "read-back range runs past the buffer's end");
    Pending p = NewRequest(std::move(done));
    // Treats the buffer as one-byte pixels, so Collect copies it whole.
    p.channels = p.readChannels = 1;
    if (p.error.empty() && bytes > 0) {
        p.staging = AcquireStaging(bytes);
        p.readBytes = bytes;
        glBindBuffer(GL_COPY_READ_BUFFER, buffer.Id());
        glBindBuffer(GL_COPY_WRITE_BUFFER, p.staging);
        glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(offset), 0,
                            static_cast<GLsizeiptr>(bytes));
        glBindBuffer(GL_COPY_READ_BUFFER, 0);
        glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    }
    Enqueue(std::move(p));
}

void AsyncReadback::Request(GLuint texture, int width, int height, ReadbackFormat format, Callback done) {
    assert(width > 0 && height > 0 && "texture read-back needs a positive width and height");
    Pending p = NewRequest(std::move(done));
    p.width = width;
    p.height = height;
    const bool floats = format == ReadbackFormat::RFloat || format == ReadbackFormat::RGFloat ||
                        format == ReadbackFormat::RGBAFloat;
    p.componentBytes = floats ? 4 : 1;
    switch (format) {
    case ReadbackFormat::RFloat:
    case ReadbackFormat::R8:
        p.channels = 1;
        break;
    case ReadbackFormat::RGFloat:
    case ReadbackFormat::RG8:
        p.channels = 2;
        break;
    case ReadbackFormat::RGBAFloat:
    case ReadbackFormat::RGBA8:
        p.channels = 4;
        break;
    }
    // GL also answers no for a name that was generated but never bound.
    if (p.error.empty() && !glIsTexture(texture))
        p.error = "texture " + std::to_string(texture) + " is not a texture";
    if (!p.error.empty()) {
        Enqueue(std::move(p));
        return;
    }

    State& s = S();
    // The caller's read framebuffer, pack buffer and alignment are put back below, whether or not
    // the read works.
    GLint oldRead = 0, oldPack = 0, oldAlign = 4;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &oldRead);
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &oldPack);
    glGetIntegerv(GL_PACK_ALIGNMENT, &oldAlign);
    if (!s.fbo) glGenFramebuffers(1, &s.fbo);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.fbo);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    const GLenum status = glCheckFramebufferStatus(GL_READ_FRAMEBUFFER);
    if (status == GL_FRAMEBUFFER_COMPLETE) {
        // Four channels whatever the format asks for: 64 x 32 pixels take 8192 bytes as bytes and
        // 32768 as floats.
        p.readBytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4u *
                      static_cast<size_t>(p.componentBytes);
        p.staging = AcquireStaging(p.readBytes);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, p.staging);
        // Rows must be packed tightly to match readBytes. With an alignment of 8 left set, a
        // 3-pixel row of 12 bytes would be padded to 16 and the read would overrun the buffer.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // With a pack buffer bound, the null pointer is an offset into it, so the call need not
        // wait for the pixels.
        glReadPixels(0, 0, width, height, GL_RGBA, floats ? GL_FLOAT : GL_UNSIGNED_BYTE, nullptr);
    } else {
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%04x", status);
        p.error =
            "texture " + std::to_string(texture) + " cannot be read back (framebuffer status " + hex + ")";
    }
    // Detaching keeps the framebuffer from holding on to a texture that its owner deletes later.
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, oldAlign);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(oldPack));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(oldRead));
    Enqueue(std::move(p));
}

void AsyncReadback::Poll() {
    Deliver(false);
}

void AsyncReadback::WaitAll() {
    Deliver(true);
}

void AsyncReadback::Deliver(bool wait) {
    State& s = S();
    assert(!s.polling && "AsyncReadback::Poll or WaitAll called from a read-back callback");
    s.polling = true;
    // Clears the flag on every way out, an exception from a callback included.
    struct Unflag {
        ~Unflag() { S().polling = false; }
    } unflag;
    // Requests made by callbacks from here on wait for the next Poll.
    const std::uint64_t last = s.nextSerial - 1;
    while (!s.queue.empty() && s.queue.front().serial <= last) {
        Pending& front = s.queue.front();
        if (front.fence) {
            // Poll passes a timeout of zero and only asks whether the fence has signalled; WaitAll
            // keeps waiting until it has, or until the wait fails.
            GLenum state = glClientWaitSync(front.fence, wait ? GL_SYNC_FLUSH_COMMANDS_BIT : 0,
                                            wait ? 1000000000ull : 0); // a second at a time
            while (wait && state == GL_TIMEOUT_EXPIRED)
                state = glClientWaitSync(front.fence, 0, 1000000000ull);
            // Only reached without waiting. Later entries stay queued even if they are done, which
            // keeps delivery in request order.
            if (state == GL_TIMEOUT_EXPIRED) break;
            if (state == GL_WAIT_FAILED) front.error = "waiting for the read-back's fence failed";
        }
        // Taken off the queue before the callback runs, so a callback may make requests or call
        // CancelAll without touching this entry.
        Pending p = std::move(front);
        s.queue.pop_front();
        AsyncReadbackResult result;
        if (p.error.empty()) Collect(p, s.scratch, p.error);
        // Freed before the callback, so a request made there can reuse the staging buffer.
        Free(p);
        result.hasError = !p.error.empty();
        result.error = std::move(p.error);
        if (!result.hasError) result.bytes = s.scratch;
        result.width = p.width;
        result.height = p.height;
        p.done(result);
    }
}

int AsyncReadback::PendingCount() {
    return static_cast<int>(S().queue.size());
}

void AsyncReadback::CancelAll() {
    State& s = S();
    // Must come before the free list is emptied: Free moves busy buffers into that list or deletes
    // them, and the loop after it deletes what is left.
    for (Pending& p : s.queue) Free(p);
    s.queue.clear();
    for (Staging& st : s.freeStaging) glDeleteBuffers(1, &st.id);
    s.freeStaging.clear();
    if (s.fbo) glDeleteFramebuffers(1, &s.fbo);
    // Zero makes the next texture request create a new framebuffer, so read-backs can go on after
    // a cancel.
    s.fbo = 0;
}

} // namespace engine
