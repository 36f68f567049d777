/*
 * Parses shader text, whose structure is written in `//` comment lines, into a ShaderSource of
 * sub-shaders and passes. Run feeds one line at a time to Line, which lets Directive open scopes
 * and sections and appends other lines to the open section's chunk. Each sub-shader and pass
 * starts from a copy of its parent's render state and keywords, so settings must stand before
 * whatever is to inherit them. Once the text ends, Finish checks the passes and joins common and
 * stage chunks into the result. The first error stops the run, and Parse then returns nothing.
 */
#include "engine/gfx/ShaderSource.h"

#include "engine/core/Content.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace engine {

// The view points into this source's tags. A parsed tag has a non-empty value, so for parsed text
// an empty result means the key is missing.
std::string_view SubShaderSource::Tag(std::string_view key) const {
    for (const auto& [k, v] : tags)
        if (k == key) return v;
    return {};
}

namespace {

// More keywords than this in one pass would mean thousands of possible variants.
constexpr size_t MAX_PASS_KEYWORDS = 16;

// The cast matters here and below: isspace is undefined for a negative char, which a UTF-8 byte
// can be.
std::string_view Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

std::vector<std::string_view> Split(std::string_view s) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        size_t b = i;
        while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        if (i > b) out.push_back(s.substr(b, i - b));
    }
    return out;
}

bool IsIdentifier(std::string_view s) {
    if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// Matching is exact, case included. out is left alone when the word is unknown, so a caller can
// pass a live state field and keep its old value on failure.
template <class E, size_t N>
bool Lookup(const std::array<std::pair<std::string_view, E>, N>& table, std::string_view word, E& out) {
    for (const auto& [name, value] : table)
        if (name == word) {
            out = value;
            return true;
        }
    return false;
}

constexpr std::array<std::pair<std::string_view, BlendFactor>, 10> BLEND_FACTORS{{
    {"Zero", BlendFactor::Zero},
    {"One", BlendFactor::One},
    {"SrcColor", BlendFactor::SrcColor},
    {"OneMinusSrcColor", BlendFactor::OneMinusSrcColor},
    {"SrcAlpha", BlendFactor::SrcAlpha},
    {"OneMinusSrcAlpha", BlendFactor::OneMinusSrcAlpha},
    {"DstColor", BlendFactor::DstColor},
    {"OneMinusDstColor", BlendFactor::OneMinusDstColor},
    {"DstAlpha", BlendFactor::DstAlpha},
    {"OneMinusDstAlpha", BlendFactor::OneMinusDstAlpha},
}};
constexpr std::array<std::pair<std::string_view, BlendOp>, 5> BLEND_OPS{{
    {"Add", BlendOp::Add},
    {"Sub", BlendOp::Sub},
    {"RevSub", BlendOp::RevSub},
    {"Min", BlendOp::Min},
    {"Max", BlendOp::Max},
}};
constexpr std::array<std::pair<std::string_view, CompareFunc>, 8> COMPARE_FUNCS{{
    {"Never", CompareFunc::Never},
    {"Less", CompareFunc::Less},
    {"Equal", CompareFunc::Equal},
    {"LEqual", CompareFunc::LEqual},
    {"Greater", CompareFunc::Greater},
    {"NotEqual", CompareFunc::NotEqual},
    {"GEqual", CompareFunc::GEqual},
    {"Always", CompareFunc::Always},
}};
constexpr std::array<std::pair<std::string_view, CullMode>, 3> CULL_MODES{{
    {"Off", CullMode::Off},
    {"Front", CullMode::Front},
    {"Back", CullMode::Back},
}};

// A header comment that starts with one of these words is parsed as state, so prose such as `//
// cull hidden faces` is an error there.
bool IsStateWord(std::string_view w) {
    return w == "blend" || w == "blendop" || w == "zwrite" || w == "ztest" || w == "cull";
}

// Settings that the scopes (whole shader, sub-shader, pass) hand down to what opens inside them.
struct Scope {
    RenderState state;
    std::vector<std::string> keywords;
    std::vector<SourceChunk> common;
};

// The has flags, not the text, record that a section was given, because an empty section still
// counts.
struct PassBuild {
    int line = 0; // where the pass opened, for messages
    std::string name;
    Scope scope;
    SourceChunk vertex, fragment;
    bool hasVertex = false, hasFragment = false;
};

struct SubBuild {
    std::vector<std::pair<std::string, std::string>> tags;
    Scope scope;
    std::vector<PassBuild> passes;
};

class Parser {
public:
    // Keeps a reference to label, so label must outlive the parser. The scopes and _out fill up
    // during a run, so one parser serves one text.
    Parser(const std::string& label, ShaderSource::IncludeReader reader)
        : _label(label), _readInclude(std::move(reader)) {}

    std::optional<ShaderSource> Run(std::string_view text, std::string* error) {
        int lineNo = 0;
        size_t pos = 0;
        while (pos <= text.size() && _error.empty()) {
            size_t nl = text.find('\n', pos);
            std::string_view line =
                text.substr(pos, nl == std::string_view::npos ? text.size() - pos : nl - pos);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            ++lineNo;
            Line(line, lineNo);
            if (nl == std::string_view::npos) break;
            pos = nl + 1;
        }
        if (_error.empty()) Finish();
        if (!_error.empty()) {
            if (error) *error = _error;
            return std::nullopt;
        }
        return std::move(_out);
    }

private:
    enum class Section { Header, Vertex, Fragment, Common };
    enum class Level { Shader, Sub, Pass };

    // Keeps only the first error, in the form `label:line: message`. It does not stop the caller
    // by itself; the loops in Run and Include end once _error is set.
    void Fail(int line, const std::string& message) {
        if (_error.empty()) _error = _label + ":" + std::to_string(line) + ": " + message;
    }

    // Nothing closes a scope explicitly: the last pass opened is current, else the last
    // sub-shader, else the whole shader. Once a sub-shader opens, shader-level settings can no
    // longer change.
    Level CurrentLevel() const {
        if (_subs.empty()) return Level::Shader;
        return _subs.back().passes.empty() ? Level::Sub : Level::Pass;
    }
    Scope& CurrentScope() {
        switch (CurrentLevel()) {
        case Level::Shader:
            return _shader;
        case Level::Sub:
            return _subs.back().scope;
        case Level::Pass:
            break;
        }
        return _subs.back().passes.back().scope;
    }

    void OpenSub(int line, const std::vector<std::string_view>& tagTokens) {
        SubBuild sub;
        // State and keywords are inherited by copy. Common chunks are not, since Finish puts the
        // shader's own in front of each stage and a copy would bring their definitions in twice.
        sub.scope = _shader;
        sub.scope.common.clear();
        for (std::string_view t : tagTokens) {
            size_t eq = t.find('=');
            // Directive has made sure of an `=`, and the first one splits: `A=B=C` gives key `A`
            // and value `B=C`, while `A=` fails for its empty value.
            std::string key(t.substr(0, eq)), value(t.substr(eq + 1));
            if (key.empty() || value.empty())
                return Fail(line, "a tag reads Key=Value, got '" + std::string(t) + "'");
            for (const auto& kv : sub.tags)
                if (kv.first == key) return Fail(line, "tag '" + key + "' is given twice");
            sub.tags.emplace_back(std::move(key), std::move(value));
        }
        _subs.push_back(std::move(sub));
    }

    void OpenPass(int line, std::string name) {
        if (_subs.empty()) OpenSub(line, {});
        SubBuild& sub = _subs.back();
        if (!name.empty())
            for (const PassBuild& p : sub.passes)
                if (p.name == name)
                    return Fail(line, "pass '" + name + "' is defined twice in one sub-shader");
        PassBuild pass;
        pass.line = line;
        pass.name = std::move(name);
        pass.scope = sub.scope;
        pass.scope.common.clear();
        sub.passes.push_back(std::move(pass));
    }

    void Line(std::string_view raw, int lineNo) {
        std::string_view trimmed = Trim(raw);
        // Comments that are not directives fall through: they are dropped in the header but kept
        // in GLSL, so that line counts still match.
        if (trimmed.rfind("//", 0) == 0 && Directive(Trim(trimmed.substr(2)), lineNo)) return;
        if (_section == Section::Header) {
            if (trimmed.empty() || trimmed.rfind("//", 0) == 0) return;
            return Fail(lineNo, "GLSL outside a stage section (put `// vertex`, `// fragment` or `// common` "
                                "before it)");
        }
        SourceChunk& chunk = *_chunk;
        chunk.text.append(raw);
        chunk.text.push_back('\n');
    }

    // Handles a comment line that is a directive; false for an ordinary comment.
    bool Directive(std::string_view body, int lineNo) {
        std::vector<std::string_view> tokens = Split(body);
        if (tokens.empty()) return false;
        std::string_view word = tokens[0];
        size_t args = tokens.size() - 1;

        // The number of words decides too: `// shader model notes` has two after the first and
        // stays an ordinary comment. The words from here to `common` also work inside GLSL, so a
        // comment there reading `// pass two` opens a pass.
        if (word == "shader" && args == 1) {
            if (!_subs.empty() || !_out.name.empty() || _section != Section::Header)
                Fail(lineNo, "`// shader` must come first and only once");
            _out.name = std::string(tokens[1]);
            return true;
        }
        if (word == "subshader" && std::all_of(tokens.begin() + 1, tokens.end(),
                                               [](std::string_view t) { return t.find('=') != t.npos; })) {
            // Going back to the header lets render state and keywords be read again. Inside GLSL
            // they are ordinary comments, so those of a pass must stand before its first section.
            _section = Section::Header;
            OpenSub(lineNo, std::vector<std::string_view>(tokens.begin() + 1, tokens.end()));
            return true;
        }
        if (word == "pass" && args == 1) {
            _section = Section::Header;
            OpenPass(lineNo, std::string(tokens[1]));
            return true;
        }
        if ((word == "vertex" || word == "fragment") && args == 0) {
            // A stage outside a pass opens an unnamed one. A sub-shader gets at most one this way,
            // because the level is then Pass and a second `// vertex` is an error; further passes
            // need `// pass`.
            if (CurrentLevel() != Level::Pass) OpenPass(lineNo, "");
            if (!_error.empty()) return true;
            PassBuild& pass = _subs.back().passes.back();
            bool vertex = word == "vertex";
            bool& has = vertex ? pass.hasVertex : pass.hasFragment;
            if (has) {
                Fail(lineNo, "a second `// " + std::string(word) + "` section in one pass");
                return true;
            }
            has = true;
            _section = vertex ? Section::Vertex : Section::Fragment;
            _chunk = vertex ? &pass.vertex : &pass.fragment;
            _chunk->line = lineNo + 1;
            return true;
        }
        if (word == "common" && args == 0) {
            // In a pass this may also follow a stage: chunks are joined only in Finish, which puts
            // the common ones before both stages.
            Scope& scope = CurrentScope();
            scope.common.push_back(SourceChunk{lineNo + 1, {}});
            _section = Section::Common;
            _chunk = &scope.common.back();
            return true;
        }
        if (word == "include" && args == 1 && _section != Section::Header) {
            Include(std::string(tokens[1]), lineNo);
            return true;
        }
        if (_section != Section::Header) return false; // inside GLSL: an ordinary comment
        if (word == "keywords") {
            Scope& scope = CurrentScope();
            for (size_t i = 1; i < tokens.size(); ++i) {
                std::string kw(tokens[i]);
                if (!IsIdentifier(kw)) {
                    Fail(lineNo, "keyword '" + kw + "' is not a GLSL identifier");
                    return true;
                }
                if (std::find(scope.keywords.begin(), scope.keywords.end(), kw) == scope.keywords.end())
                    scope.keywords.push_back(std::move(kw));
            }
            return true;
        }
        if (IsStateWord(word)) {
            StateLine(body, lineNo);
            return true;
        }
        return false;
    }

    // The included text goes into the open section between #line marks, so GL messages still name the
    // including file's lines after it (inside it they count from 1).
    void Include(const std::string& path, int lineNo) {
        // The outermost include sees depth 0, so eight can be open at once and the ninth fails,
        // which also ends a file that includes itself.
        if (_includeDepth >= 8) return Fail(lineNo, "includes nest too deep at '" + path + "'");
        std::string why;
        std::optional<std::string> text = _readInclude(path, &why);
        if (!text) return Fail(lineNo, "cannot include '" + path + "': " + why);
        SourceChunk& chunk = *_chunk;
        chunk.text.append("#line 1\n");
        ++_includeDepth;
        size_t pos = 0;
        int inner = 0;
        while (pos < text->size() && _error.empty()) {
            size_t nl = text->find('\n', pos);
            std::string_view line(text->data() + pos, (nl == std::string::npos ? text->size() : nl) - pos);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            ++inner;
            std::string_view t = Trim(line);
            // Only `include` is acted on in an included file; other directives, such as `//
            // vertex`, are copied as plain comments.
            std::vector<std::string_view> tokens =
                t.rfind("//", 0) == 0 ? Split(Trim(t.substr(2))) : std::vector<std::string_view>{};
            if (tokens.size() == 2 && tokens[0] == "include") {
                Include(std::string(tokens[1]), inner);
            } else {
                chunk.text.append(line);
                chunk.text.push_back('\n');
            }
            if (nl == std::string::npos) break;
            pos = nl + 1;
        }
        --_includeDepth;
        chunk.text.append("#line " + std::to_string(lineNo + 1) + "\n");
    }

    // "blend One One ; zwrite off": each part set on the current scope.
    void StateLine(std::string_view body, int lineNo) {
        Scope& scope = CurrentScope();
        RenderState& s = scope.state;
        size_t pos = 0;
        // After the last part pos goes one past the end, which ends the loop. `blend One One ;
        // zwrite off` is 26 long with its `;` at 14, so pos runs 0, 15, 27.
        while (pos <= body.size()) {
            size_t semi = body.find(';', pos);
            std::string_view part =
                Trim(body.substr(pos, semi == std::string_view::npos ? body.size() - pos : semi - pos));
            pos = semi == std::string_view::npos ? body.size() + 1 : semi + 1;
            // Allows a trailing or doubled `;` and guarantees that t[0] exists below.
            if (part.empty()) continue;
            std::vector<std::string_view> t = Split(part);
            std::string_view what = t[0];
            auto bad = [&](const std::string& expected) {
                std::string message(1, '`');
                message.append(part).append("`: expected ").append(expected);
                Fail(lineNo, message);
            };
            if (what == "blend") {
                if (t.size() == 2 && t[1] == "off") {
                    s.blend = false;
                } else if (t.size() == 3 || t.size() == 5) {
                    // The factors are collected first, so that a bad one leaves the state as it
                    // was.
                    BlendFactor f[4] = {};
                    for (size_t i = 1; i < t.size(); ++i)
                        if (!Lookup(BLEND_FACTORS, t[i], f[i - 1]))
                            return bad("blend factors such as One, SrcAlpha");
                    s.blend = true;
                    s.src = f[0];
                    s.dst = f[1];
                    // Two factors serve colour and alpha alike: `blend One Zero` sets srcAlpha to
                    // One and dstAlpha to Zero. With four, the last two are for alpha.
                    s.srcAlpha = t.size() == 5 ? f[2] : f[0];
                    s.dstAlpha = t.size() == 5 ? f[3] : f[1];
                } else {
                    return bad("`blend off` or `blend <src> <dst> [<srcAlpha> <dstAlpha>]`");
                }
            } else if (what == "blendop") {
                if (t.size() != 2 || !Lookup(BLEND_OPS, t[1], s.op))
                    return bad("Add, Sub, RevSub, Min or Max");
            } else if (what == "zwrite") {
                // `on` and `off` are lower case here and in `blend off`, whereas `cull` takes
                // `Off` from its table.
                if (t.size() != 2 || (t[1] != "on" && t[1] != "off")) return bad("on or off");
                s.zwrite = t[1] == "on";
            } else if (what == "ztest") {
                if (t.size() != 2 || !Lookup(COMPARE_FUNCS, t[1], s.ztest))
                    return bad("Never, Less, Equal, LEqual, Greater, NotEqual, GEqual or Always");
            } else if (what == "cull") {
                if (t.size() != 2 || !Lookup(CULL_MODES, t[1], s.cull)) return bad("Back, Front or Off");
            } else {
                return Fail(lineNo, "unknown render state '" + std::string(what) +
                                        "' (blend, blendop, zwrite, ztest, cull)");
            }
        }
    }

    void Finish() {
        if (_subs.empty()) return Fail(1, "no pass: a shader needs at least `// vertex` and `// fragment`");
        for (SubBuild& sub : _subs) {
            if (sub.passes.empty()) return Fail(1, "a sub-shader has no pass");
            SubShaderSource outSub;
            outSub.tags = std::move(sub.tags);
            for (PassBuild& p : sub.passes) {
                std::string which = p.name.empty() ? "an unnamed pass" : "pass '" + p.name + "'";
                if (!p.hasVertex) return Fail(p.line, which + " has no `// vertex` section");
                if (!p.hasFragment) return Fail(p.line, which + " has no `// fragment` section");
                // Inherited keywords count too: 16 are accepted, giving up to 65536 on/off
                // combinations, and 17 fail.
                if (p.scope.keywords.size() > MAX_PASS_KEYWORDS)
                    return Fail(p.line,
                                which + " has more than " + std::to_string(MAX_PASS_KEYWORDS) + " keywords");
                // The operation is inherited and `blend off` does not reset it, so a pass that
                // turns blending off under `blendop Max` must also say `blendop Add`.
                if (p.scope.state.op != BlendOp::Add && !p.scope.state.blend)
                    return Fail(p.line, which + " sets a blend operation but no `blend` factors");
                PassSource out;
                out.name = p.name;
                out.state = p.scope.state;
                out.keywords = p.scope.keywords;
                for (auto* stage : {&out.vertex, &out.fragment}) {
                    // Outermost first, because GLSL needs declarations before their use: inner
                    // common code and the stage can then rely on what outer scopes declare. With
                    // one common chunk at each level, a stage gets four chunks.
                    for (const auto* common : {&_shader.common, &sub.scope.common, &p.scope.common})
                        stage->insert(stage->end(), common->begin(), common->end());
                    stage->push_back(stage == &out.vertex ? p.vertex : p.fragment);
                }
                outSub.passes.push_back(std::move(out));
            }
            _out.subShaders.push_back(std::move(outSub));
        }
    }

    const std::string& _label;
    std::string _error;
    ShaderSource _out;
    Scope _shader;
    std::vector<SubBuild> _subs;
    Section _section = Section::Header;
    // Points into _subs or _shader, whose vectors may move their elements when they grow. It is
    // read only while _section is not Header, and each new section sets it again after any push.
    SourceChunk* _chunk = nullptr; // where GLSL lines of the open stage or common section go
    ShaderSource::IncludeReader _readInclude;
    int _includeDepth = 0;
};

} // namespace

std::optional<ShaderSource> ShaderSource::Parse(std::string_view text, const std::string& label,
                                                std::string* error, IncludeReader readInclude) {
    // Without a reader, includes come from content/shaders/: `noise.glsl` is read as
    // `shaders/noise.glsl`. The test for `..` looks at the whole path, so a name such as `a..b` is
    // refused as well.
    if (!readInclude)
        readInclude = [](const std::string& path, std::string* why) -> std::optional<std::string> {
            if (path.find("..") != std::string::npos || path.empty() || path[0] == '/') {
                if (why) *why = "an include path stays inside content/shaders/";
                return std::nullopt;
            }
            return Content::ReadText("shaders/" + path, why);
        };
    return Parser(label, std::move(readInclude)).Run(text, error);
}

} // namespace engine
