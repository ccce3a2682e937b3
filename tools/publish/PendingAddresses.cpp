/*
 * Holds the random prefix that marks pending addresses and replaces them in written content.
 * settle scans for the prefix, checks that it is the quoted value of an attribute, and splices in
 * its callback's answer.
 */
#include "PendingAddresses.h"

#include <QRandomGenerator>

#include <cctype>

PendingAddresses::PendingAddresses()
    : mPrefix("lorebook-pending-" +
              QByteArray::number(QRandomGenerator::global()->generate64(), 16) + ":") {}

QByteArray PendingAddresses::settle(
    const QByteArray& content,
    const std::function<QByteArray(char kind, qsizetype number)>& settle) const {
    QByteArray settled;
    settled.reserve(content.size());
    qsizetype from = 0;
    for (qsizetype at; (at = content.indexOf(mPrefix, from)) >= 0;) {
        const qsizetype kindAt = at + mPrefix.size();
        const qsizetype end = content.indexOf('"', kindAt);
        bool ok = false;
        const qsizetype number =
            end > kindAt + 1 ? content.mid(kindAt + 1, end - kindAt - 1).toLongLong(&ok) : 0;
        // Written by the converters as NAME="ADDRESS".
        qsizetype nameAt = at - 2;
        while (nameAt > 0 && std::isalpha(static_cast<unsigned char>(content.at(nameAt - 1))))
            --nameAt;
        // Anything that is not exactly ` name="PREFIXkNUMBER"` is copied as it is and the scan
        // goes on after the prefix; so is a prefix with no closing quote after it, whose number
        // fails to read.
        if (!ok || at < 3 || content.at(at - 1) != '"' || content.at(at - 2) != '=' ||
            nameAt == 0 || content.at(nameAt - 1) != ' ') {
            settled.append(content.constData() + from, kindAt - from);
            from = kindAt;
            continue;
        }
        const QByteArray replacement = settle(content.at(kindAt), number);
        // Example: ` src="PREFIXp12"` becomes ` src="data:..."` for a non-empty answer, or
        // vanishes with its leading space for an empty one.
        if (replacement.isEmpty()) {
            settled.append(content.constData() + from, nameAt - 1 - from);
        } else {
            settled.append(content.constData() + from, at - from);
            settled.append(replacement);
        }
        from = end;
        if (replacement.isEmpty())
            ++from; // the closing quote goes with the attribute
    }
    settled.append(content.constData() + from, content.size() - from);
    return settled;
}
