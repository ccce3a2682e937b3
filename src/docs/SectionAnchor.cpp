/*
 * Turns a section key into its anchor id: "Getting Started" gives "getting-started".
 */
#include "SectionAnchor.h"

QString sectionAnchorId(const QString& key) {
    return key.toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
}
