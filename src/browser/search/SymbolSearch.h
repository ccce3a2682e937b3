#pragma once

#include "SymbolMatcher.h"

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class SymbolShelf;

// A name found for the reader: what a row shows and where choosing it leads.
struct SymbolHit {
    QString releasePath;
    // How the rows name the release (LocalReleases::releaseName).
    QString releaseName;
    // Of a release other than the first of those searched (the window's own).
    bool otherRelease = false;
    QString name;
    QString kind;
    QString pageName;
    qint64 node = 0;
    // The element of the page; empty: its top.
    QString anchor;
    SymbolMatcher::Tier tier = SymbolMatcher::Tier::Fuzzy;
};
Q_DECLARE_METATYPE(SymbolHit)

// Names as the reader types: a query goes in, the best names of the releases searched come out
// a moment later, never holding up the thread that asked. The symbols are read and matched on
// a worker thread of the session's own; a query that a newer one has replaced is given up,
// and its answer, should it come, is dropped. No widget: the window shows what it answers.
class SymbolSearch : public QObject {
    Q_OBJECT

public:
    static constexpr std::size_t Limit = 12;

    // Symbols are taken from `shelf`, which must outlive the session.
    explicit SymbolSearch(SymbolShelf& shelf, QObject* parent = nullptr);
    ~SymbolSearch() override;

    // The release files to search, the window's own first. Their symbols are read on the
    // worker at once, so that the first query finds them there.
    void setReleases(const QStringList& files);
    QStringList releases() const;

    // Looks for `query` on the worker; `answered` brings the names unless another query or
    // other releases come first. A blank query looks for nothing and drops any answer due.
    void setQuery(const QString& query);

    // The names of `query` up to the tier `worst`, found now on the calling thread (the
    // symbols not read yet are read first).
    std::vector<SymbolHit> matchNow(const QString& query, SymbolMatcher::Tier worst,
                                    std::size_t limit = Limit);

Q_SIGNALS:
    // On the session's thread; `query` is the one asked for last.
    void answered(const QString& query, const std::vector<SymbolHit>& hits);

private:
    struct Job {
        quint64 generation = 0;
        QString query;
        QStringList files;
    };
    using Held = std::vector<std::shared_ptr<const ReleaseSymbols>>;

    void work();
    Held open(const QStringList& files);
    std::vector<SymbolHit> hitsOf(const std::vector<SymbolMatcher::Match>& matches,
                                  const Held& symbols, const QStringList& files) const;
    void post(Job job);

    SymbolShelf& mShelf;
    QStringList mFiles;
    std::atomic<quint64> mGeneration{0};

    mutable std::mutex mMutex;
    std::condition_variable mWake;
    std::optional<Job> mPending;
    bool mQuit = false;
    // The symbols of the releases searched, held so the shelf keeps them between queries.
    Held mHeld;
    std::thread mWorker;
};
