#include "SearchResultRows.h"

#include "TesselColors.h"

namespace SearchResultRows {

QColor background(int row, bool selected, bool dark) {
    using TesselColors::fromHex;
    if (selected) {
        static const QColor chosen = TesselColors::Darken(fromHex(0x3489DB), 20);
        return chosen;
    }
    const bool even = row % 2 == 0;
    if (dark)
        return fromHex(even ? 0x333333 : 0x222222);
    return fromHex(even ? 0xFFFFFF : 0xEEEEEE);
}

QColor nameColour(bool selected, bool dark) {
    return selected || dark ? QColor(Qt::white) : QColor(Qt::black);
}

QColor parentColour(bool selected, bool dark) {
    if (selected)
        return Qt::white;
    return TesselColors::fromHex(dark ? 0xBBBBBB : 0x555555);
}

QString parentLine(const DocumentationObject& node) {
    const DocumentationObjectPtr parent = node.ParentRef.lock();
    if (!parent || parent->Name.isEmpty())
        return {};
    return QStringLiteral("in ") + parent->Name;
}

} // namespace SearchResultRows
