#include "GeneratedPages.h"

#include "HtmlNodes.h"

#include <QRegularExpression>

using namespace HtmlNodes;

namespace GeneratedPages {

QString reason(const QString& relativePath, xmlNode* body) {
    QString path = relativePath;
    if (path.endsWith(QLatin1String(".gz"), Qt::CaseInsensitive))
        path.chop(3);
    // Pages are read on several threads: each keeps its own compiled patterns.
    thread_local const QRegularExpression symbolIndex(
        QStringLiteral("(^|/)symbol_index(/|\\.html?$)"),
        QRegularExpression::CaseInsensitiveOption);
    if (symbolIndex.match(path).hasMatch())
        return QStringLiteral("an index of all symbols");
    thread_local const QRegularExpression nameIndex(
        QStringLiteral("(^|/)genindex(-[^/]*)?\\.html?$"),
        QRegularExpression::CaseInsensitiveOption);
    if (nameIndex.match(path).hasMatch())
        return QStringLiteral("the index of all names");
    // DocBook's index, whatever its file is called: letters ("indexdiv") inside an index.
    if (body)
        if (xmlNode* letter = findElement(body, [](xmlNode* node) {
                return isElement(node, "div") && hasClass(node, "indexdiv");
            }))
            for (xmlNode* above = letter->parent; above && above != body; above = above->parent)
                if (hasClass(above, "index"))
                    return QStringLiteral("the book's index");
    return {};
}

} // namespace GeneratedPages
