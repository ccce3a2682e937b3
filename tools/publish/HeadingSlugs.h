#pragma once

#include <QHash>
#include <QString>

// Gives a page's headings the ids GitHub gives them, so the links written for GitHub (and for
// sites that copy its form, such as Node's API docs) land: the heading's text in lower case,
// without punctuation or symbols except `-` and `_`, each space a `-`; a slug already given
// gets the first free `-1`, `-2`, ... after it. One instance per page.
class HeadingSlugs {
public:
    // The id for the next heading of the page, whose text (code included, markup not) is `text`.
    QString next(const QString& text);

    // The id for `text` before it is made unique.
    static QString slug(const QString& text);

private:
    // How many times each slug came before, by the slug as first made.
    QHash<QString, int> mOccurrences;
};
