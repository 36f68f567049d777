#include "engine/app/Trace.h"

#include <charconv>

namespace engine {

namespace {

std::FILE* s_out = nullptr; // null: stdout, looked up at write time so that tests may swap it
std::string* s_sink = nullptr;
int s_frame = 0;
double s_seconds = 0.0;

// Fixed notation with `decimals` digits; locale-independent (printf would honour a decimal comma).
void AppendFixed(std::string& line, double v, int decimals) {
    char buf[400]; // fixed notation of the largest double needs 309 digits plus the decimals
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    if (ec != std::errc()) {
        line += "nan";
        return;
    }
    line.append(buf, end);
}

} // namespace

void Trace::SetEnabled(bool enabled) {
    s_enabled = enabled;
}

void Trace::SetOutput(std::FILE* out) {
    s_out = out;
    s_sink = nullptr;
}

void Trace::SetSink(std::string* sink) {
    s_sink = sink;
}

void Trace::SetClock(int frame, double seconds) {
    s_frame = frame;
    s_seconds = seconds;
}

void Trace::AppendInt(std::string& line, long long v) {
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    line.append(buf, end);
}

void Trace::AppendUnsigned(std::string& line, unsigned long long v) {
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    line.append(buf, end);
}

void Trace::AppendReal(std::string& line, double v) {
    size_t start = line.size();
    AppendFixed(line, v, 4);
    if (line.find('.', start) != std::string::npos) {
        while (line.back() == '0') line.pop_back();
        if (line.back() == '.') line.pop_back();
    }
    // Values that round to zero from below would read "-0".
    if (line.compare(start, std::string::npos, "-0") == 0) line.erase(start, 1);
}

void Trace::AppendText(std::string& line, std::string_view s) {
    if (s.empty()) {
        line += "\"\"";
        return;
    }
    for (char c : s) {
        bool space = c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\v' || c == '\f';
        line += space ? '_' : c;
    }
}

void Trace::BeginLine(std::string& line, std::string_view event) {
    line.reserve(64);
    AppendInt(line, s_frame);
    line += ' ';
    AppendFixed(line, s_seconds, 3);
    line += ' ';
    AppendText(line, event);
}

void Trace::EndLine(std::string& line) {
    line += '\n';
    if (s_sink) {
        *s_sink += line;
        return;
    }
    std::FILE* out = s_out ? s_out : stdout;
    std::fwrite(line.data(), 1, line.size(), out);
    std::fflush(out);
}

} // namespace engine
