#include "PageHeader.h"

#include <QFile>

namespace {

QByteArray resource(const QString& path) {
    QFile file(path);
    // The files are compiled in; failing to open one is a broken build, not a user's problem,
    // and a page without styles still shows its text.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

namespace PageHeader {

const QByteArray& text() {
    // The search highlights are mark.js's own <mark> elements, which Bootstrap pads: the padding
    // would open gaps inside a highlighted word of code ("json . dumps").
    static const QByteArray header = PageComposer::headerText(
        resource(QStringLiteral(":/web/bootstrap.min.css")) + "\nmark[data-markjs]{padding:0}",
        resource(QStringLiteral(":/web/mark.js")));
    return header;
}

const PageComposer& composer() {
    static const PageComposer shared(text());
    return shared;
}

} // namespace PageHeader
