#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Links and pictures wait for the release's writing with addresses of this form in their
// place: "lorebook-pending-RANDOM:l3" for the page's fourth link, ":p12" for picture 12. The
// random part keeps a page's own text from ever being taken for one.
class PendingAddresses {
public:
    PendingAddresses();

    QString link(qsizetype index) const { return address('l', index); }
    QString picture(qsizetype id) const { return address('p', id); }
    // The scheme of these addresses: "lorebook-pending-RANDOM".
    QString scheme() const { return QString::fromLatin1(mPrefix.chopped(1)); }

    // Calls settle(kind, number) for each waiting address of `content` and puts what it
    // returns in its place; an empty answer removes the whole attribute, so a link reads as
    // text and a picture shows its words.
    QByteArray settle(const QByteArray& content,
                      const std::function<QByteArray(char kind, qsizetype number)>& settle) const;

private:
    QString address(char kind, qsizetype number) const {
        return QString::fromLatin1(mPrefix + kind + QByteArray::number(number));
    }

    QByteArray mPrefix;
};
