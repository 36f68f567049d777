/*
 * Turns a text holding several compute kernels into one GL program per kernel, and runs them.
 * Build splits the text at its marker lines, Compile makes each program, and Introspect lists the
 * inputs that the setters fill. Buffers and textures are remembered per kernel until Dispatch
 * checks and binds them, while numbers are written at once into the programs of all kernels that
 * have the uniform. A failed step adds to the error text and leaves the object usable, with
 * program 0 for kernels that did not build. Building, setting numbers, dispatching and destroying
 * need a current GL context.
 */
#include "engine/gfx/ComputeShader.h"

#include "engine/core/Content.h"
#include "engine/gfx/Capabilities.h"
#include "engine/gfx/ComputeBuffer.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <glm/common.hpp>
#include <unordered_map>

namespace engine {

// One kernel with its source, program and inputs. A block's buffer and a sampler's texture are
// plain GL names that are not owned here; 0 means not set yet, which makes Dispatch refuse to run.
struct ComputeShader::Kernel {
    struct Block {
        std::string name;
        GLuint binding = 0;
        GLuint buffer = 0;
    };
    struct Sampler {
        std::string name;
        GLenum target = GL_TEXTURE_2D;
        GLuint unit = 0;
        GLuint texture = 0;
    };
    struct Uniform {
        std::string name;
        GLint location = -1;
        GLenum type = GL_FLOAT;
    };

    std::string name;
    int firstLine = 1; // file line of the first line below the kernel line
    std::string text;
    // Holds the sizes from the kernel line until a successful link, then those that the linked
    // program reports.
    unsigned size[3] = {1, 1, 1};
    GLuint program = 0; // 0: not compiled
    std::vector<Block> blocks;
    std::vector<Sampler> samplers;
    std::vector<Uniform> uniforms;
};

namespace {

// A run of shared source and the file line it starts on, kept so that compile messages can point
// at the file.
struct Piece {
    int firstLine = 1;
    std::string text;
};

std::unordered_map<std::string, std::shared_ptr<ComputeShader>>& Cache() {
    // Never destroyed: programs must not be deleted after the context is gone at exit.
    static auto* cache = new std::unordered_map<std::string, std::shared_ptr<ComputeShader>>();
    return *cache;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// The words are views into s, so they are valid only as long as the text behind it.
std::vector<std::string_view> Words(std::string_view s) {
    std::vector<std::string_view> out;
    for (s = Trim(s); !s.empty(); s = Trim(s)) {
        size_t end = 0;
        while (end < s.size() && !std::isspace(static_cast<unsigned char>(s[end]))) ++end;
        out.push_back(s.substr(0, end));
        s.remove_prefix(end);
    }
    return out;
}

bool IsIdentifier(std::string_view s) {
    if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// The whole word must be a number: "8" passes, while "8x" stops before the end, "0" fails the last
// test, and "-1" or a value too large for unsigned fails in from_chars.
bool ParseSize(std::string_view s, unsigned& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && out > 0;
}

// GLSL wants the #version line ahead of everything else, so this goes first and kernel files must
// not carry one of their own.
std::string Prelude() {
    return Capabilities::IsGles() ? "#version 310 es\nprecision highp float;\nprecision highp image2D;\n"
                                  : "#version 430 core\n";
}

// The texture target a sampler uniform of this type is bound to; 0 for other uniform types.
GLenum SamplerTarget(GLenum type) {
    switch (type) {
    case GL_SAMPLER_2D:
    case GL_SAMPLER_2D_SHADOW:
    case GL_INT_SAMPLER_2D:
    case GL_UNSIGNED_INT_SAMPLER_2D:
        return GL_TEXTURE_2D;
    case GL_SAMPLER_3D:
    case GL_INT_SAMPLER_3D:
    case GL_UNSIGNED_INT_SAMPLER_3D:
        return GL_TEXTURE_3D;
    case GL_SAMPLER_2D_ARRAY:
    case GL_INT_SAMPLER_2D_ARRAY:
    case GL_UNSIGNED_INT_SAMPLER_2D_ARRAY:
        return GL_TEXTURE_2D_ARRAY;
    case GL_SAMPLER_CUBE:
    case GL_INT_SAMPLER_CUBE:
    case GL_UNSIGNED_INT_SAMPLER_CUBE:
        return GL_TEXTURE_CUBE_MAP;
    default:
        return 0;
    }
}

std::string ShaderLog(GLuint shader) {
    GLint capacity = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &capacity);
    // The length GL reports counts the closing null character, and may be 0. At least one byte is
    // reserved, and the resize below cuts the text to the characters really written.
    std::string log(static_cast<size_t>(std::max(capacity, 1)), '\0');
    GLsizei len = 0;
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), &len, log.data());
    log.resize(static_cast<size_t>(len));
    return log;
}

std::string ProgramLog(GLuint program) {
    GLint capacity = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &capacity);
    std::string log(static_cast<size_t>(std::max(capacity, 1)), '\0');
    GLsizei len = 0;
    glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), &len, log.data());
    log.resize(static_cast<size_t>(len));
    return log;
}

} // namespace

// Defined here, as is the destructor, because Kernel is a complete type only in this file.
ComputeShader::ComputeShader() = default;

ComputeShader::~ComputeShader() {
    for (Kernel& k : _kernels)
        if (k.program) glDeleteProgram(k.program);
}

// Shaders are shared by resolved path, so two spellings that resolve alike give the same object.
// Messages use the path as the caller wrote it.
std::shared_ptr<ComputeShader> ComputeShader::Load(const std::string& path) {
    auto& cache = Cache();
    const std::string key = Content::Resolve(path);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    std::string readError;
    std::shared_ptr<ComputeShader> shader;
    if (auto text = Content::ReadText(path, &readError)) {
        shader = FromSource(*text, path);
    } else {
        shader.reset(new ComputeShader());
        shader->_label = path;
        shader->AddError(path + ": " + readError);
    }
    // A shader that failed to read or build is cached as well, so later loads return the same
    // failed object without reading the file again until ClearCache.
    cache.emplace(key, shader);
    return shader;
}

std::shared_ptr<ComputeShader> ComputeShader::FromSource(std::string_view source, const std::string& label) {
    std::shared_ptr<ComputeShader> shader(new ComputeShader());
    shader->_label = label;
    shader->Build(source);
    return shader;
}

// Drops only the cache's references. A shader still held elsewhere lives on, and a later Load of
// its path builds a separate object. Programs of shaders nobody else holds are deleted here, so
// the context must still be current.
void ComputeShader::ClearCache() {
    Cache().clear();
}

// Messages pile up in _error, one after another with a newline between, so a file with two bad
// kernels reports both.
void ComputeShader::AddError(const std::string& message, bool print) {
    if (print) std::fprintf(stderr, "error: %s\n", message.c_str());
    if (!_error.empty()) _error += '\n';
    _error += message;
}

// For faults met while running, which could otherwise print on each frame. The full text is the
// key, so one kernel can still report two different inputs. These messages do not enter _error.
void ComputeShader::ReportOnce(const Kernel& kernel, const std::string& message) {
    std::string full = _label + ": kernel '" + kernel.name + "': " + message;
    if (std::find(_reported.begin(), _reported.end(), full) != _reported.end()) return;
    std::fprintf(stderr, "error: %s\n", full.c_str());
    _reported.push_back(std::move(full));
}

// Splits the file at its kernel and common lines, then compiles each kernel.
void ComputeShader::Build(std::string_view source) {
    std::vector<Piece> common(1);
    Kernel* current = nullptr;
    bool inCommon = true;
    bool skipping = false; // below a bad or repeated kernel line, until the next marker
    int lineNo = 0;
    for (size_t pos = 0; pos < source.size();) {
        size_t end = source.find('\n', pos);
        if (end == std::string_view::npos) end = source.size();
        std::string_view line = source.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;

        std::string_view t = Trim(line);
        std::vector<std::string_view> words;
        // A marker is a line comment whose first word is exactly "kernel" or "common"; the space
        // after the slashes is optional. An ordinary comment that starts with either word is
        // therefore taken as a marker too.
        if (t.substr(0, 2) == "//") words = Words(t.substr(2));
        const bool isKernel = !words.empty() && words[0] == "kernel";
        const bool isCommon = !words.empty() && words[0] == "common";
        const std::string where = _label + ":" + std::to_string(lineNo) + ": ";
        if (isCommon) {
            if (words.size() != 1) AddError(where + "nothing may follow 'common' on its line");
            // Each common section becomes its own piece with its own starting line. Wherever it
            // stands in the file, even below a kernel, it is later put in front of all kernels.
            common.push_back({lineNo + 1, {}});
            inCommon = true;
            skipping = false;
            continue;
        }
        if (isKernel) {
            inCommon = false;
            // Set before the checks, so that each early continue below leaves it on and the body
            // of a rejected kernel is dropped rather than added to the kernel before it. Only a
            // kernel that passes them all clears it.
            skipping = true;
            if ((words.size() != 2 && words.size() != 5) || !IsIdentifier(words[1])) {
                AddError(where + "expected '// kernel NAME' or '// kernel NAME X Y Z'");
                continue;
            }
            if (FindKernel(words[1]) >= 0) {
                AddError(where + "kernel '" + std::string(words[1]) + "' is defined twice");
                continue;
            }
            Kernel k;
            k.name = std::string(words[1]);
            k.firstLine = lineNo + 1;
            bool sizesOk = true;
            // Runs only when sizes were given: "// kernel Blur 8 8 1" has five words, and words 2
            // to 4 fill size with 8, 8, 1. With just a name the size stays 1, 1, 1.
            for (size_t i = 0; i < 3 && words.size() == 5; ++i)
                sizesOk = sizesOk && ParseSize(words[2 + i], k.size[i]);
            if (!sizesOk) {
                AddError(where + "the local size of kernel '" + k.name + "' must be three positive integers");
                continue;
            }
            _kernels.push_back(std::move(k));
            current = &_kernels.back();
            skipping = false;
            continue;
        }
        if (skipping) continue;
        std::string& text = inCommon ? common.back().text : current->text;
        text.append(line);
        text += '\n';
    }
    if (_kernels.empty())
        AddError(_label + ": the file has no kernels (each begins with a '// kernel NAME' line)");
    if (_kernels.empty()) return;

    // The kernels stay listed with program 0, so FindKernel still finds them while IsSupported
    // answers false and Dispatch does nothing. The message is recorded but not printed.
    if (!Capabilities::SupportsComputeShaders()) {
        AddError(_label + ": compute shaders are not supported by this GL context", false);
        return;
    }
    std::string commonText;
    bool commonDeclaresSize = false;
    for (const Piece& p : common) {
        if (p.text.empty()) continue;
        commonText += "#line " + std::to_string(p.firstLine) + "\n" + p.text;
        commonDeclaresSize = commonDeclaresSize || p.text.find("local_size_") != std::string::npos;
    }
    for (Kernel& k : _kernels) {
        std::string src = Prelude() + commonText + "#line " + std::to_string(k.firstLine) + "\n" + k.text;
        // A size declared in the source wins over the one on the kernel line. The test is a plain
        // text search, so even a mention of "local_size_" in a comment stops this layout from
        // being added.
        if (!commonDeclaresSize && k.text.find("local_size_") == std::string::npos) {
            src += "\nlayout(local_size_x = " + std::to_string(k.size[0]) +
                   ", local_size_y = " + std::to_string(k.size[1]) +
                   ", local_size_z = " + std::to_string(k.size[2]) + ") in;\n";
        }
        Compile(k, src);
        // The source is not needed after compiling; assigning a fresh string lets its memory go,
        // which clear() need not do.
        k.text = std::string();
    }
}

// Stores the program in k only after a successful link. On either failure the GL objects made so
// far are deleted, k.program stays 0 and its input lists stay empty, so the setters find nothing
// to write to.
void ComputeShader::Compile(Kernel& k, const std::string& source) {
    const std::string who = _label + ": kernel '" + k.name + "': ";
    GLuint shader = glCreateShader(GL_COMPUTE_SHADER);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        AddError(who + "compile failed:\n" + ShaderLog(shader));
        glDeleteShader(shader);
        return;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, shader);
    glLinkProgram(program);
    // The linked program no longer needs the shader object. Detaching it first lets the delete
    // take effect at once instead of when the program goes.
    glDetachShader(program, shader);
    glDeleteShader(shader);
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        AddError(who + "link failed:\n" + ProgramLog(program));
        glDeleteProgram(program);
        return;
    }
    k.program = program;
    GLint size[3] = {1, 1, 1};
    // Asks the program rather than trusting the kernel line, since the source may have declared
    // another size. GL answers this only for a linked compute program.
    glGetProgramiv(program, GL_COMPUTE_WORK_GROUP_SIZE, size);
    for (int i = 0; i < 3; ++i) k.size[i] = static_cast<unsigned>(std::max(size[i], 1));
    Introspect(k);
}

// Lists the kernel's storage blocks, samplers and plain uniforms. On desktop GL each block gets the binding
// of its index; GLES cannot rebind, so there each block must declare its own.
void ComputeShader::Introspect(Kernel& k) {
    GLint count = 0, maxLen = 0;
    glGetProgramInterfaceiv(k.program, GL_SHADER_STORAGE_BLOCK, GL_ACTIVE_RESOURCES, &count);
    glGetProgramInterfaceiv(k.program, GL_SHADER_STORAGE_BLOCK, GL_MAX_NAME_LENGTH, &maxLen);
    std::string name;
    for (GLint i = 0; i < count; ++i) {
        name.assign(static_cast<size_t>(maxLen) + 1, '\0');
        GLsizei len = 0;
        glGetProgramResourceName(k.program, GL_SHADER_STORAGE_BLOCK, static_cast<GLuint>(i), maxLen + 1, &len,
                                 name.data());
        name.resize(static_cast<size_t>(len));
        GLint binding = i;
        if (Capabilities::IsGles()) {
            const GLenum prop = GL_BUFFER_BINDING;
            glGetProgramResourceiv(k.program, GL_SHADER_STORAGE_BLOCK, static_cast<GLuint>(i), 1, &prop, 1,
                                   nullptr, &binding);
            // Two blocks on one binding would see the same buffer, so the clash is added to the
            // error text. The program is kept all the same.
            for (const auto& b : k.blocks)
                if (b.binding == static_cast<GLuint>(binding))
                    AddError(_label + ": kernel '" + k.name + "': storage blocks '" + b.name + "' and '" +
                             name + "' share binding " + std::to_string(binding) +
                             ": give each its own layout(binding = N)");
        } else {
            glShaderStorageBlockBinding(k.program, static_cast<GLuint>(i), static_cast<GLuint>(i));
        }
        k.blocks.push_back({name, static_cast<GLuint>(binding), 0});
    }

    glGetProgramiv(k.program, GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(k.program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLen);
    for (GLint i = 0; i < count; ++i) {
        name.assign(static_cast<size_t>(maxLen) + 1, '\0');
        GLsizei len = 0;
        GLint arraySize = 0;
        GLenum type = 0;
        glGetActiveUniform(k.program, static_cast<GLuint>(i), maxLen + 1, &len, &arraySize, &type,
                           name.data());
        name.resize(static_cast<size_t>(len));
        // GL lists an array by its first element, so "weights[0]" is stored as "weights", the name
        // the setters then match.
        if (name.size() > 3 && name.compare(name.size() - 3, 3, "[0]") == 0) name.resize(name.size() - 3);
        const GLint location = glGetUniformLocation(k.program, name.c_str());
        if (location < 0) continue; // a member of a uniform block
        if (GLenum target = SamplerTarget(type)) {
            // Units are handed out in the order samplers are found: the first gets 0, the second
            // 1. The number is written into the program once here, so Dispatch only has to bind
            // textures to those units.
            const auto unit = static_cast<GLuint>(k.samplers.size());
            glProgramUniform1i(k.program, location, static_cast<GLint>(unit));
            k.samplers.push_back({name, target, unit, 0});
        } else {
            // Holds every other type, including ones SetValue cannot write, such as matrices;
            // those are reported when someone sets them.
            k.uniforms.push_back({name, location, type});
        }
    }
}

// A negative index gives null, which the callers test for, so the -1 of a failed FindKernel can be
// passed straight on. An index past the end is a caller's mistake and asserts.
const ComputeShader::Kernel* ComputeShader::At(int kernel) const {
    if (kernel < 0) return nullptr;
    assert(kernel < KernelCount() && "kernel index out of range: use FindKernel");
    return &_kernels[static_cast<size_t>(kernel)];
}

ComputeShader::Kernel* ComputeShader::At(int kernel) {
    return const_cast<Kernel*>(static_cast<const ComputeShader*>(this)->At(kernel));
}

int ComputeShader::KernelCount() const {
    return static_cast<int>(_kernels.size());
}

const std::string& ComputeShader::KernelName(int kernel) const {
    static const std::string none;
    const Kernel* k = At(kernel);
    return k ? k->name : none;
}

int ComputeShader::FindKernel(std::string_view name) const {
    for (size_t i = 0; i < _kernels.size(); ++i)
        if (_kernels[i].name == name) return static_cast<int>(i);
    return -1;
}

bool ComputeShader::IsSupported(int kernel) const {
    const Kernel* k = At(kernel);
    return k && k->program != 0;
}

// Answers 1, 1, 1 for a negative index, so a caller can divide by the sizes without a check.
void ComputeShader::GetKernelThreadGroupSizes(int kernel, unsigned& x, unsigned& y, unsigned& z) const {
    const Kernel* k = At(kernel);
    x = k ? k->size[0] : 1;
    y = k ? k->size[1] : 1;
    z = k ? k->size[2] : 1;
}

// Remembers the buffer's GL name, not the object, so the buffer must still exist when Dispatch
// runs. The setting lasts over later dispatches until replaced; a block name the kernel lacks is
// ignored.
void ComputeShader::SetBuffer(int kernel, std::string_view blockName, const ComputeBuffer& buffer) {
    if (Kernel* k = At(kernel))
        for (auto& b : k->blocks)
            if (b.name == blockName) b.buffer = buffer.Id();
}

void ComputeShader::SetTexture(int kernel, std::string_view samplerName, GLuint texture) {
    if (Kernel* k = At(kernel))
        for (auto& s : k->samplers)
            if (s.name == samplerName) s.texture = texture;
}

// The number goes into all four components, so an ivec3 uniform set to 5 receives 5, 5, 5.
void ComputeShader::SetInt(std::string_view name, int value) {
    SetValue(name, glm::vec4(static_cast<float>(value)), glm::ivec4(value));
}

// The integer form drops the fraction: 2.7 set on an int uniform arrives as 2.
void ComputeShader::SetFloat(std::string_view name, float value) {
    SetValue(name, glm::vec4(value), glm::ivec4(static_cast<int>(value)));
}

void ComputeShader::SetVector(std::string_view name, const glm::vec4& value) {
    SetValue(name, value, glm::ivec4(value));
}

// Writes the value in the uniform's own type, so that an int set on a float uniform (or the reverse) still
// lands.
void ComputeShader::SetValue(std::string_view name, const glm::vec4& f, const glm::ivec4& i) {
    // Negative values become 0 for unsigned uniforms: -3 would otherwise wrap to a huge number.
    const glm::uvec4 u(glm::max(i, glm::ivec4(0)));
    // Goes through all kernels, because each has its own program and so its own copy of the
    // uniform. GL keeps the value in the program until it is set again. A name that no kernel uses
    // is ignored silently.
    for (Kernel& k : _kernels) {
        for (const auto& un : k.uniforms) {
            if (un.name != name) continue;
            const GLuint p = k.program;
            const GLint loc = un.location;
            switch (un.type) {
            case GL_FLOAT:
                glProgramUniform1f(p, loc, f.x);
                break;
            case GL_FLOAT_VEC2:
                glProgramUniform2f(p, loc, f.x, f.y);
                break;
            case GL_FLOAT_VEC3:
                glProgramUniform3f(p, loc, f.x, f.y, f.z);
                break;
            case GL_FLOAT_VEC4:
                glProgramUniform4f(p, loc, f.x, f.y, f.z, f.w);
                break;
            case GL_INT:
            case GL_BOOL:
                glProgramUniform1i(p, loc, i.x);
                break;
            case GL_INT_VEC2:
            case GL_BOOL_VEC2:
                glProgramUniform2i(p, loc, i.x, i.y);
                break;
            case GL_INT_VEC3:
            case GL_BOOL_VEC3:
                glProgramUniform3i(p, loc, i.x, i.y, i.z);
                break;
            case GL_INT_VEC4:
            case GL_BOOL_VEC4:
                glProgramUniform4i(p, loc, i.x, i.y, i.z, i.w);
                break;
            case GL_UNSIGNED_INT:
                glProgramUniform1ui(p, loc, u.x);
                break;
            case GL_UNSIGNED_INT_VEC2:
                glProgramUniform2ui(p, loc, u.x, u.y);
                break;
            case GL_UNSIGNED_INT_VEC3:
                glProgramUniform3ui(p, loc, u.x, u.y, u.z);
                break;
            case GL_UNSIGNED_INT_VEC4:
                glProgramUniform4ui(p, loc, u.x, u.y, u.z, u.w);
                break;
            default:
                ReportOnce(k, "uniform '" + un.name + "' is not a scalar or vector: not set");
                break;
            }
        }
    }
}

// Returns true only if the work was handed to the GPU; it does not wait for it to finish. A
// missing kernel, a kernel that did not build, or a group count of 0 returns false without a
// message.
bool ComputeShader::Dispatch(int kernel, int groupsX, int groupsY, int groupsZ) {
    assert(groupsX >= 0 && groupsY >= 0 && groupsZ >= 0 && "Dispatch group counts must not be negative");
    Kernel* k = At(kernel);
    if (!k || !k->program || groupsX == 0 || groupsY == 0 || groupsZ == 0) return false;
    // Buffers and textures are all checked before the first GL call, so a skipped dispatch leaves
    // the GL state as it was.
    for (const auto& b : k->blocks) {
        if (b.buffer) continue;
        ReportOnce(*k, "no buffer set for storage block '" + b.name + "': dispatch skipped");
        return false;
    }
    for (const auto& s : k->samplers) {
        if (s.texture) continue;
        ReportOnce(*k, "no texture set for sampler '" + s.name + "': dispatch skipped");
        return false;
    }
    glUseProgram(k->program);
    for (const auto& b : k->blocks) glBindBufferBase(GL_SHADER_STORAGE_BUFFER, b.binding, b.buffer);
    for (const auto& s : k->samplers) {
        glActiveTexture(GL_TEXTURE0 + s.unit);
        glBindTexture(s.target, s.texture);
    }
    // Makes unit 0 active again for code that binds textures without choosing a unit. The program,
    // buffers and textures stay bound.
    glActiveTexture(GL_TEXTURE0);
    glDispatchCompute(static_cast<GLuint>(groupsX), static_cast<GLuint>(groupsY),
                      static_cast<GLuint>(groupsZ));
    // Storage for later kernels; buffer updates for GetData's map and the read-back's copy into staging.
    glMemoryBarrier(GL_SHADER_STORAGE_BARRIER_BIT | GL_BUFFER_UPDATE_BARRIER_BIT);
    return true;
}

} // namespace engine
