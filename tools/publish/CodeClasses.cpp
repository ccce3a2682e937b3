#include "CodeClasses.h"

#include "HtmlNodes.h"

#include <string_view>
#include <unordered_map>

using namespace HtmlNodes;
using namespace std::string_view_literals;

namespace {

// A highlighter's class names, each with ours of the same meaning. Names not listed are
// dropped. Ours are Pygments' own short names, so Pygments' table also maps ours to themselves.
using Table = std::unordered_map<std::string_view, std::string_view>;

enum class Family { None, Pygments, Doxygen, GeSHi, Rustdoc };

const Table& pygments() {
    static const Table table = {
        // Keywords; an operator that is a word ("in", "and") reads as one too.
        {"k"sv, "k"sv},
        {"kc"sv, "k"sv},
        {"kd"sv, "k"sv},
        {"kn"sv, "k"sv},
        {"kp"sv, "k"sv},
        {"kr"sv, "k"sv},
        {"ow"sv, "k"sv},
        {"kt"sv, "kt"sv},
        // Names that are types, variables, built-ins, attributes, functions and tags.
        {"nc"sv, "nc"sv},
        {"nn"sv, "nc"sv},
        {"ne"sv, "nc"sv},
        {"nv"sv, "nv"sv},
        {"vc"sv, "nv"sv},
        {"vg"sv, "nv"sv},
        {"vi"sv, "nv"sv},
        {"vm"sv, "nv"sv},
        {"nb"sv, "nb"sv},
        {"bp"sv, "nb"sv},
        {"no"sv, "nb"sv},
        {"na"sv, "na"sv},
        {"py"sv, "na"sv},
        {"nd"sv, "nd"sv},
        {"nf"sv, "nf"sv},
        {"fm"sv, "nf"sv},
        {"nl"sv, "nl"sv},
        {"nt"sv, "nt"sv},
        // Strings and what stands inside them.
        {"s"sv, "s"sv},
        {"s1"sv, "s"sv},
        {"s2"sv, "s"sv},
        {"sa"sv, "s"sv},
        {"sb"sv, "s"sv},
        {"sc"sv, "s"sv},
        {"sd"sv, "s"sv},
        {"sh"sv, "s"sv},
        {"sx"sv, "s"sv},
        {"dl"sv, "s"sv},
        {"se"sv, "se"sv},
        {"si"sv, "si"sv},
        {"sr"sv, "sr"sv},
        {"ss"sv, "ss"sv},
        // Numbers.
        {"m"sv, "m"sv},
        {"mb"sv, "m"sv},
        {"mf"sv, "m"sv},
        {"mh"sv, "m"sv},
        {"mi"sv, "m"sv},
        {"mo"sv, "m"sv},
        {"il"sv, "m"sv},
        // Comments, and the preprocessor's lines (the file an #include names among them).
        {"c"sv, "c"sv},
        {"c1"sv, "c"sv},
        {"cm"sv, "c"sv},
        {"ch"sv, "c"sv},
        {"cs"sv, "cs"sv},
        {"cp"sv, "cp"sv},
        {"cpf"sv, "cp"sv},
        {"o"sv, "o"sv},
        {"p"sv, "p"sv},
        // Diffs, prompts, errors and emphasis.
        {"gd"sv, "gd"sv},
        {"gi"sv, "gi"sv},
        {"gu"sv, "gu"sv},
        {"gh"sv, "gu"sv},
        {"gp"sv, "gu"sv},
        {"ge"sv, "ge"sv},
        {"gs"sv, "gs"sv},
        {"ges"sv, "gs"sv},
        {"gr"sv, "gr"sv},
        {"gt"sv, "gr"sv},
        {"err"sv, "gr"sv},
        // Lines picked out and line numbers, which the stylesheet sets apart.
        {"hll"sv, "hll"sv},
        {"linenos"sv, "linenos"sv},
        {"lineno"sv, "lineno"sv},
    };
    return table;
}

const Table& doxygen() {
    static const Table table = {
        {"keyword"sv, "k"sv},     {"keywordflow"sv, "k"sv},   {"keywordtype"sv, "kt"sv},
        {"comment"sv, "c"sv},     {"preprocessor"sv, "cp"sv}, {"stringliteral"sv, "s"sv},
        {"charliteral"sv, "s"sv}, {"vhdlkeyword"sv, "k"sv},   {"vhdlchar"sv, "s"sv},
        {"vhdldigit"sv, "m"sv},   {"vhdllogic"sv, "o"sv},     {"lineno"sv, "lineno"sv},
    };
    return table;
}

const Table& rustdoc() {
    static const Table table = {
        {"kw"sv, "k"sv},          {"kw-2"sv, "k"sv},          {"bool-val"sv, "k"sv},
        {"prelude-ty"sv, "kt"sv}, {"prelude-val"sv, "nb"sv},  {"self"sv, "nb"sv},
        {"string"sv, "s"sv},      {"comment"sv, "c"sv},       {"doccomment"sv, "c"sv},
        {"number"sv, "m"sv},      {"macro"sv, "nf"sv},        {"macro-nonterminal"sv, "nv"sv},
        {"attr"sv, "nd"sv},       {"attribute"sv, "nd"sv},    {"lifetime"sv, "nl"sv},
        {"op"sv, "o"sv},          {"question-mark"sv, "o"sv},
    };
    return table;
}

// GeSHi numbers its groups: keywords kw1 to kw4 (control, other keywords, library functions,
// types; a site may add its own groups past those, such as the C++ reference's library
// names, which are links), symbols sy0 to sy4 (sy4 is punctuation: ";", "::"), strings st0,
// escapes es0 to es5, numbers nu0 and up, brackets br0, comments co1 and up (co2 is the
// preprocessor in the C languages) and coMULTI, regular expressions and variables re0 and up.
// Methods (me1, me2) are plain names.
std::string_view geshi(std::string_view word, bool cLanguage) {
    if (word == "coMULTI"sv)
        return "c"sv;
    if (word == "st_h"sv)
        return "s"sv;
    if (word == "es_h"sv)
        return "se"sv;
    const size_t digits = word.find_first_of("0123456789");
    if (digits == 0 || digits == std::string_view::npos || word.size() - digits > 2 ||
        word.find_first_not_of("0123456789", digits) != std::string_view::npos)
        return {};
    const std::string_view group = word.substr(0, digits);
    const int number = word.size() - digits == 1
                           ? word[digits] - '0'
                           : (word[digits] - '0') * 10 + (word[digits + 1] - '0');
    if (group == "kw"sv)
        return number == 1 || number == 2 ? "k"sv
               : number == 3              ? "nb"sv
               : number == 4              ? "kt"sv
                                          : std::string_view();
    if (group == "co"sv)
        return number == 2 && cLanguage ? "cp"sv : "c"sv;
    if (group == "sy"sv)
        return number == 4 ? "p"sv : "o"sv;
    if (group == "st"sv)
        return "s"sv;
    if (group == "es"sv)
        return "se"sv;
    if (group == "nu"sv)
        return "m"sv;
    if (group == "br"sv)
        return "p"sv;
    if (group == "re"sv)
        return "nv"sv;
    return {};
}

// The languages GeSHi writes their preprocessor lines as comments of the second kind for.
bool isCLanguage(std::string_view language) {
    return language == "c"sv || language == "cpp"sv || language == "cpp-qt"sv ||
           language == "cpp-winapi"sv || language == "objc"sv || language == "cuda"sv;
}

struct Code {
    Family family = Family::None;
    bool cLanguage = false;
};

// MediaWiki names the language a block is in "source-cpp".
void readLanguage(const xmlNode* element, Code& code) {
    anyClass(element, [&](std::string_view word) {
        if (!word.starts_with("source-"sv))
            return false;
        code.cLanguage = isCLanguage(word.substr(7));
        return true;
    });
}

Code codeOf(const xmlNode* element) {
    Code code;
    anyClass(element, [&](std::string_view word) {
        if (word == "highlight"sv || word == "codehilite"sv || word == "mw-highlight"sv)
            code.family = Family::Pygments;
        else if (word == "fragment"sv)
            code.family = Family::Doxygen;
        else if (word == "mw-geshi"sv)
            code.family = Family::GeSHi;
        else if (word == "rust"sv && isElement(element, "pre"))
            code.family = Family::Rustdoc;
        return code.family != Family::None;
    });
    if (code.family == Family::GeSHi)
        readLanguage(element, code);
    return code;
}

std::string_view ours(const Code& code, std::string_view word) {
    const Table* table = nullptr;
    switch (code.family) {
    case Family::GeSHi:
        return geshi(word, code.cLanguage);
    case Family::Pygments:
        table = &pygments();
        break;
    case Family::Doxygen:
        table = &doxygen();
        break;
    case Family::Rustdoc:
        table = &rustdoc();
        break;
    case Family::None:
        return {};
    }
    const auto found = table->find(word);
    return found == table->end() ? std::string_view() : found->second;
}

// Gives the span our class for its token, or none; returns whether the span still says
// anything (a class, an id) and so stays.
bool mapSpan(xmlNode* span, const Code& code) {
    std::string_view mapped;
    anyClass(span, [&](std::string_view word) {
        mapped = ours(code, word);
        return !mapped.empty();
    });
    if (mapped.empty())
        xmlUnsetProp(span, asXml("class"));
    else
        // The tables' names are literals, ended as C strings.
        xmlSetProp(span, asXml("class"), reinterpret_cast<const xmlChar*>(mapped.data()));
    return span->properties != nullptr;
}

} // namespace

namespace CodeClasses {

bool mapHighlightedCode(xmlNode* element) {
    Code code = codeOf(element);
    if (code.family == Family::None)
        return false;
    if (!hasClass(element, "highlight"))
        addClasses(element, "highlight");
    for (xmlNode* node = element->children; node;) {
        if (node->type != XML_ELEMENT_NODE) {
            node = nextInWalk(node, element);
            continue;
        }
        if (!isElement(node, "span")) {
            if (code.family == Family::GeSHi)
                readLanguage(node, code);
            node = nextInWalk(node, element);
            continue;
        }
        if (mapSpan(node, code)) {
            node = nextInWalk(node, element);
            continue;
        }
        // A span left with nothing to say gives way to its text.
        xmlNode* parent = node->parent;
        xmlNode* next = unwrap(node);
        node = next ? next : nextInWalk(parent, element, false);
    }
    return true;
}

} // namespace CodeClasses
