#pragma once
// Machine-readable trace of a run (--trace): one line per game-state change and per important event, read
// by whole-game tests. A line is `<frame> <seconds> <event> <field>...`, separated by single spaces, where
// seconds is the run clock with three decimals. Fields: integers as integers, bools as true/false, reals
// with at most four decimals and no trailing zeros ("0.9", "2.25", "0"), text as-is with whitespace turned
// into '_' (an empty text is written as ""). Every line is flushed at once, so a crash keeps what came
// before. Main thread only. Layering: standard library only.

#include <cstdio>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

class Trace {
public:
    Trace() = delete;

    static void SetEnabled(bool enabled);
    static bool IsEnabled() { return s_enabled; }

    // Where lines go: stdout when out is null (the default). Clears a string sink.
    static void SetOutput(std::FILE* out);
    // Appends lines (each with its '\n') to *sink instead of the file; null goes back to the file. The caller
    // keeps the string alive while it is set.
    static void SetSink(std::string* sink);

    // The frame loop calls this at the start of each frame with the frame count and the unscaled time since
    // start, in seconds (the fixed-dt clock in reproducible runs).
    static void SetClock(int frame, double seconds);

    // Writes one line. Does no formatting and no allocation while the trace is disabled.
    template <class... Fields>
    static void Emit(std::string_view event, const Fields&... fields) {
        if (!s_enabled) return;
        std::string line;
        BeginLine(line, event);
        (AppendField(line, fields), ...);
        EndLine(line);
    }

    // The field formats above, for callers that build their own text.
    static void AppendReal(std::string& line, double v);
    static void AppendText(std::string& line, std::string_view s);

private:
    template <class T>
    static void AppendField(std::string& line, const T& v) {
        line += ' ';
        if constexpr (std::is_same_v<T, bool>) {
            line += v ? "true" : "false";
        } else if constexpr (std::is_same_v<T, char>) {
            AppendText(line, std::string_view(&v, 1));
        } else if constexpr (std::is_enum_v<T>) {
            AppendInt(line, static_cast<long long>(v));
        } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
            AppendInt(line, v);
        } else if constexpr (std::is_integral_v<T>) {
            AppendUnsigned(line, v);
        } else if constexpr (std::is_floating_point_v<T>) {
            AppendReal(line, static_cast<double>(v));
        } else if constexpr (std::is_convertible_v<const T&, const char*> && !std::is_array_v<T>) {
            const char* s = v;
            AppendText(line, s ? std::string_view(s) : std::string_view());
        } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
            AppendText(line, std::string_view(v));
        } else {
            static_assert(std::is_void_v<T*>, "Trace fields are numbers, bools, enums or text");
        }
    }

    static void AppendInt(std::string& line, long long v);
    static void AppendUnsigned(std::string& line, unsigned long long v);
    static void BeginLine(std::string& line, std::string_view event);
    static void EndLine(std::string& line);

    static inline bool s_enabled = false;
};

} // namespace engine
