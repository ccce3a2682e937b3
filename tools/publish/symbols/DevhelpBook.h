#pragma once

#include <QByteArray>
#include <QString>

#include <variant>
#include <vector>

// A Devhelp book (`NAME.devhelp2`, and the older `NAME.devhelp`): the table of contents and
// the index of names that GTK, the C++ reference and many other manuals ship beside their
// HTML. Links are relative to the book's base: its `base` attribute when it has one, otherwise
// the folder the book lies in.
class DevhelpBook {
public:
    struct Chapter {
        QString name;
        QString link;
        std::vector<Chapter> children;
    };

    struct Keyword {
        QString name;
        // Devhelp's word: "function", "struct", "macro", "typedef", "property", "signal"...;
        // empty when the book gives none (all of the older format's names).
        QString type;
        QString link;
    };

    // Chapters nested deeper than this are left out: no real book comes near it, and the
    // reading stays bounded whatever a file holds.
    static constexpr int MaxChapterDepth = 64;

    // The book, or why the bytes are not one, worded to follow "it": "is not a Devhelp book".
    static std::variant<DevhelpBook, QString> read(const QByteArray& bytes);
    // The book's own attributes only (title, name, base, link, language), without its
    // chapters and keywords: enough to tell which tree a book documents, at a fraction of the
    // cost.
    static std::variant<DevhelpBook, QString> readHead(const QByteArray& bytes);

    const QString& title() const { return mTitle; }
    const QString& name() const { return mName; }
    // Empty when the book names none.
    const QString& base() const { return mBase; }
    // The book's first page.
    const QString& link() const { return mLink; }
    const QString& language() const { return mLanguage; }
    const std::vector<Chapter>& chapters() const { return mChapters; }
    const std::vector<Keyword>& keywords() const { return mKeywords; }

private:
    QString mTitle;
    QString mName;
    QString mBase;
    QString mLink;
    QString mLanguage;
    std::vector<Chapter> mChapters;
    std::vector<Keyword> mKeywords;
};
