#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The look every imported page carries in its content: a margin around the page, and the
// styles of what documentation tools write (highlighted code, in the classes of our own
// highlighter, onto which the import maps the classes of the others; line numbers set apart;
// API signatures; Doxygen's member tables). Colours come in a light and a dark set, picked by the
// page's Bootstrap theme; everything else follows Bootstrap's own variables.
namespace ContentStyle {

// The class of the element that holds the page.
inline constexpr char PageClass[] = "lorebook-page";

const QByteArray& stylesheet();

// The content as a release row stores it: the stylesheet, then the page in its holder.
QByteArray wrap(QByteArrayView content);

} // namespace ContentStyle
