#include "FurnitureSurvey.h"

#include "HtmlNodes.h"

#include <QDir>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace HtmlNodes;

namespace {

quint64 mixed(quint64 value) {
    value ^= value >> 33;
    value *= 0xff51afd7ed558ccdULL;
    value ^= value >> 33;
    value *= 0xc4ceb9fe1a85ec53ULL;
    value ^= value >> 33;
    return value;
}

quint64 combine(quint64 seed, quint64 value) {
    return mixed(seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2)));
}

quint64 hashOf(const QString& text) {
    return mixed(qHash(text, 0) + 1);
}

// FNV-1a over the bytes with runs of white space read as one space and the ends trimmed, so
// that the same words laid out differently in the source sign alike. Zero for no words.
// `wordly` tells whether it holds a letter or digit, not only separators ("|", "<", U+200E).
quint64 wordsHash(const xmlChar* text, bool* wordly = nullptr, qsizetype* length = nullptr) {
    if (wordly)
        *wordly = false;
    if (!text)
        return 0;
    quint64 hash = 0xcbf29ce484222325ULL;
    bool any = false;
    bool pendingSpace = false;
    for (const xmlChar* at = text; *at; ++at) {
        const xmlChar c = *at;
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
            pendingSpace = any;
            continue;
        }
        if (pendingSpace) {
            hash = (hash ^ ' ') * 0x100000001b3ULL;
            pendingSpace = false;
        }
        hash = (hash ^ c) * 0x100000001b3ULL;
        any = true;
        if (wordly && !*wordly) {
            // Punctuation of U+2000 to U+207F (marks of direction, dashes) is no word either.
            const bool punctuation = c == 0xe2 && (at[1] == 0x80 || at[1] == 0x81);
            *wordly = (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') ||
                      (c >= 0xc0 && !punctuation);
        }
    }
    if (length)
        *length = qsizetype(std::strlen(reinterpret_cast<const char*>(text)));
    return any ? mixed(hash) | 1 : 0;
}

// An ordered run of tokens whose hash can be extended by another run: hash(AB) is
// hash(A) * P^|B| + hash(B).
struct Run {
    static constexpr quint64 Base = 0x100000001b3ULL * 2654435761ULL | 1;
    quint64 hash = 0;
    quint64 power = 1;
    int count = 0;

    void add(quint64 token) {
        hash = hash * Base + token;
        power *= Base;
        ++count;
    }
    void add(const Run& other) {
        hash = hash * other.power + other.hash;
        power *= other.power;
        count += other.count;
    }
    quint64 token() const { return count == 0 ? 1 : combine(hash, quint64(count)); }
};

bool isOneOf(const xmlNode* node, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0)
            return true;
    return false;
}

// Elements that lay a page out; what lies directly in them is a block of the page.
bool isLayoutContainer(const xmlNode* node) {
    return isOneOf(
        node, {"div", "section", "nav", "header", "footer", "aside", "main", "article", "center"});
}

bool isBlock(const xmlNode* node) {
    return isLayoutContainer(node) || headingLevel(node) > 0 ||
           isOneOf(node, {"table", "ul", "ol", "dl", "p", "blockquote", "address"});
}

bool isUnread(const xmlNode* node) {
    return isOneOf(node, {"script", "style", "template", "noscript"});
}

// Where an address leads, resolved against the page, so that the same target written from
// different folders reads alike.
struct Target {
    QString address;
    QString file; // without the fragment
    // Another file of the tree, rather than a place on the page or another site.
    bool otherPage = false;
};

Target resolved(const QString& address, const QString& pagePath, const QString& folder) {
    if (address.startsWith(QLatin1Char('#')))
        return {pagePath + address, pagePath, false};
    const qsizetype colon = address.indexOf(QLatin1Char(':'));
    const qsizetype slash = address.indexOf(QLatin1Char('/'));
    if ((colon >= 0 && (slash < 0 || colon < slash)) || address.startsWith(QLatin1String("//")))
        return {address, address, false};
    const qsizetype hash = address.indexOf(QLatin1Char('#'));
    const QString path = hash < 0 ? address : address.left(hash);
    const QString fragment = hash < 0 ? QString() : address.mid(hash);
    if (path.isEmpty())
        return {pagePath + fragment, pagePath, false};
    const QString file = QDir::cleanPath(
        path.startsWith(QLatin1Char('/')) ? path : folder + QLatin1Char('/') + path);
    return {file + fragment, file, file != pagePath};
}

// The fewest links to other pages a block holds to be read as a menu.
constexpr int MenuLinks = 4;

struct Block {
    xmlNode* node = nullptr;
    int first = 0; // the walk's number of the block's element
    int last = 0;  // and of the last element inside it
    qsizetype ownBytes = 0;
    quint64 signatures[4] = {};
};

struct Frame {
    xmlNode* node = nullptr;
    quint64 place = 0;
    bool layoutInside = false; // its children lie in the layout
    bool block = false;
    bool link = false;
    bool pageLink = false; // a link to another page of the tree
    bool insideLink = false;
    int number = 0;
    int links = 0;
    int pageLinks = 0;
    // The pages it links to, in any order: the sum of their hashes.
    quint64 pagesLinked = 0;
    Run words;   // the words in it
    Run content; // its words, link targets and pictures
    Run pageLinkWords;
    Run outsideLinks;
    // The length of its words outside links, separators left out.
    qsizetype ownBytes = 0;
};

void record(const Frame& frame, int last, quint64 self, std::vector<Block>& blocks) {
    const bool slot = hasAttribute(frame.node, "id") || hasAttribute(frame.node, "class");
    Block block{frame.node, frame.number, last, frame.ownBytes, {}};
    const bool heading = headingLevel(frame.node) > 0;
    // Words alone in a slot of the template are the site's (a tagline); a heading without a
    // link is the page's, however many pages share it ("Example", "CSS nodes").
    if (frame.content.count > 0 && (frame.links > 0 || (slot && !heading)))
        block.signatures[0] = combine(combine(frame.place, 'E'), frame.content.token());
    if (frame.pageLinks >= 2)
        block.signatures[1] = combine(combine(frame.place, 'L'), frame.pageLinkWords.token());
    // Separators alone say nothing of a block: a breadcrumb is its links, whatever its depth;
    // a block of links only must then be a slot of the site's template by its id.
    if (frame.links >= 1 && !heading &&
        (frame.outsideLinks.count > 0 ? slot : hasAttribute(frame.node, "id")))
        block.signatures[2] = combine(combine(frame.place, 'F'), frame.outsideLinks.token());
    // A menu of a set of pages shows on each of them, where the page's own entry is no link:
    // the pages it leads to with the page itself are the same set on every one.
    if (frame.pageLinks >= MenuLinks)
        block.signatures[3] = combine(combine(frame.place, 'S'), frame.pagesLinked + self);
    if (block.signatures[0] || block.signatures[1] || block.signatures[2] || block.signatures[3])
        blocks.push_back(block);
}

// One walk over the page, children before their parents: every block with its signatures.
// The walk keeps its own stack: a deeply nested page cannot exhaust the call stack.
std::vector<Block> blocksOf(xmlNode* body, const QString& pagePath,
                            qsizetype* pageBytes = nullptr) {
    std::vector<Block> blocks;
    if (!body)
        return blocks;
    const QString folder =
        pagePath.left(std::max<qsizetype>(0, pagePath.lastIndexOf(QLatin1Char('/'))));
    const quint64 self = hashOf(pagePath);
    std::vector<Frame> stack;
    stack.push_back({});
    stack.back().node = body;
    stack.back().layoutInside = true;
    int numbered = 0;
    xmlNode* node = body->children;
    while (true) {
        if (node) {
            if (node->type == XML_ELEMENT_NODE && !isUnread(node)) {
                const Frame& parent = stack.back();
                Frame frame;
                frame.node = node;
                frame.number = ++numbered;
                frame.place = combine(
                    combine(combine(parent.place,
                                    mixed(qHashBits(
                                        node->name,
                                        std::strlen(reinterpret_cast<const char*>(node->name))))),
                            wordsHash(valueInPlace(node, "id"))),
                    wordsHash(valueInPlace(node, "class")));
                frame.block = parent.layoutInside && isBlock(node);
                frame.layoutInside = parent.layoutInside && isLayoutContainer(node);
                frame.insideLink = parent.insideLink;
                if (isElement(node, "a")) {
                    if (const std::optional<QString> href = attribute(node, "href")) {
                        const Target target = resolved(*href, pagePath, folder);
                        frame.link = true;
                        frame.pageLink = target.otherPage;
                        if (target.otherPage)
                            frame.pagesLinked = hashOf(target.file);
                        frame.insideLink = true;
                        frame.content.add(hashOf(target.address));
                    }
                } else if (isElement(node, "img")) {
                    if (const std::optional<QString> src = attribute(node, "src"))
                        frame.content.add(hashOf(resolved(*src, pagePath, folder).address));
                }
                stack.push_back(std::move(frame));
                node = node->children;
                continue;
            }
            if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
                bool wordly = false;
                qsizetype length = 0;
                if (const quint64 token = wordsHash(node->content, &wordly, &length)) {
                    Frame& parent = stack.back();
                    parent.words.add(token);
                    parent.content.add(token);
                    if (!parent.insideLink && wordly) {
                        parent.outsideLinks.add(token);
                        parent.ownBytes += length;
                    }
                }
            }
            node = node->next;
            continue;
        }
        if (stack.size() == 1) {
            if (pageBytes)
                *pageBytes = stack.back().ownBytes;
            break;
        }
        Frame frame = std::move(stack.back());
        stack.pop_back();
        Frame& parent = stack.back();
        if (frame.block)
            record(frame, numbered, self, blocks);
        parent.words.add(frame.words);
        parent.content.add(frame.content);
        parent.pageLinkWords.add(frame.pageLinkWords);
        parent.outsideLinks.add(frame.outsideLinks);
        parent.ownBytes += frame.ownBytes;
        parent.links += frame.links + (frame.link ? 1 : 0);
        // A navigation bar's links name the pages they lead to.
        if (frame.pageLink && frame.words.count > 0) {
            parent.pageLinkWords.add(frame.words.token());
            ++parent.pageLinks;
        }
        parent.pageLinks += frame.pageLinks;
        parent.pagesLinked += frame.pagesLinked;
        node = frame.node->next;
    }
    return blocks;
}

// The block's words or, for a block without words (a logo), its element.
QString described(xmlNode* node) {
    const QString words = readerText(node);
    if (!words.isEmpty())
        return words;
    QString element = QLatin1Char('<') + fromXml(node->name);
    for (const char* name : {"id", "class"})
        if (const std::optional<QString> value = attribute(node, name))
            element += QStringLiteral(" %1=\"%2\"").arg(QLatin1String(name), *value);
    return element + QLatin1Char('>');
}

QString shortened(const QString& text) {
    constexpr qsizetype most = 100;
    return text.size() <= most ? text : text.left(most - 1) + QChar(0x2026);
}

} // namespace

FurnitureSurvey::Signatures FurnitureSurvey::signaturesOf(xmlNode* body, const QString& pagePath) {
    Signatures signatures;
    for (const Block& block : blocksOf(body, pagePath))
        for (const quint64 signature : block.signatures)
            if (signature)
                signatures.push_back(signature);
    std::sort(signatures.begin(), signatures.end());
    signatures.erase(std::unique(signatures.begin(), signatures.end()), signatures.end());
    return signatures;
}

FurnitureSurvey::FurnitureSurvey(const QSet<QString>& folders) : mFolders(folders) {}

std::vector<quint64> FurnitureSurvey::folderKeys(const QString& relativePath) const {
    std::vector<quint64> keys{hashOf(QString())};
    const qsizetype slash = relativePath.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QString() : relativePath.left(slash);
    for (qsizetype at = 0; at < folder.size() && !folder.isEmpty();) {
        qsizetype next = folder.indexOf(QLatin1Char('/'), at);
        if (next < 0)
            next = folder.size();
        keys.push_back(hashOf(folder.left(next)));
        at = next + 1;
    }
    // A page beside a folder of its own name heads that folder ("vector.html", "vector/").
    QString stem = relativePath;
    if (stem.endsWith(QLatin1String(".gz"), Qt::CaseInsensitive))
        stem.chop(3);
    const qsizetype dot = stem.lastIndexOf(QLatin1Char('.'));
    if (dot > slash + 1 && mFolders.contains(stem.left(dot)))
        keys.push_back(hashOf(stem.left(dot)));
    return keys;
}

void FurnitureSurvey::count(const QString& relativePath, const Signatures& signatures) {
    for (const quint64 folder : folderKeys(relativePath)) {
        ++mPages[folder];
        QHash<quint64, int>& counts = mCounts[folder];
        for (const quint64 signature : signatures)
            ++counts[signature];
    }
}

void FurnitureSurvey::settle() {
    for (auto folder = mCounts.constBegin(); folder != mCounts.constEnd(); ++folder) {
        const int pages = mPages.value(folder.key());
        const int least = std::max(MinPages, int(std::ceil(Share * pages)));
        for (auto it = folder->constBegin(); it != folder->constEnd(); ++it)
            if (it.value() >= least)
                mFrequent.insert(combine(folder.key(), it.key()));
    }
    mCounts.clear();
}

int FurnitureSurvey::takeOut(xmlNode* body, const QString& pagePath,
                             const QString& relativePath) const {
    const int hidden = HiddenLinks::takeOut(body, mHidden, [this](xmlNode* node) {
        const quint64 kind = hashOf(fromXml(valueInPlace(node, "class")) + QLatin1Char('#') +
                                    fromXml(valueInPlace(node, "id")));
        noteExample(kind, node);
    });
    if (mFrequent.isEmpty())
        return hidden;
    const std::vector<quint64> folders = folderKeys(relativePath);
    qsizetype pageBytes = 0;
    std::vector<Block> blocks = blocksOf(body, pagePath, &pageBytes);
    // Outermost first: what lies in a block taken out goes with it.
    std::sort(blocks.begin(), blocks.end(),
              [](const Block& left, const Block& right) { return left.first < right.first; });
    std::vector<std::pair<xmlNode*, quint64>> furniture;
    int insideUntil = 0;
    for (const Block& block : blocks) {
        // What holds most of the page's own words is the page, whatever else it shares.
        if (block.first <= insideUntil || block.ownBytes * 2 > pageBytes)
            continue;
        for (const quint64 signature : block.signatures) {
            if (!signature)
                continue;
            const bool frequent = std::any_of(folders.begin(), folders.end(), [&](quint64 key) {
                return mFrequent.contains(combine(key, signature));
            });
            if (frequent) {
                furniture.push_back({block.node, signature});
                insideUntil = block.last;
                break;
            }
        }
    }
    for (const auto& [node, signature] : furniture) {
        noteExample(signature, node);
        remove(node);
    }
    return hidden + int(furniture.size());
}

void FurnitureSurvey::noteExample(quint64 kind, xmlNode* node) const {
    const std::lock_guard<std::mutex> guard(*mExamplesLock);
    Example& example = mExamples[kind];
    if (example.pages++ == 0)
        example.text = shortened(described(node));
}

std::vector<FurnitureSurvey::Example> FurnitureSurvey::examples(int most) const {
    const std::lock_guard<std::mutex> guard(*mExamplesLock);
    // One line for each kind of block: the same words under several signatures count once.
    QHash<QString, Example> byText;
    for (const Example& example : std::as_const(mExamples)) {
        Example& merged = byText[example.text];
        merged.text = example.text;
        merged.pages += example.pages;
    }
    std::vector<Example> list(byText.begin(), byText.end());
    std::sort(list.begin(), list.end(), [](const Example& left, const Example& right) {
        return left.pages != right.pages ? left.pages > right.pages : left.text < right.text;
    });
    if (int(list.size()) > most)
        list.resize(size_t(most));
    return list;
}
