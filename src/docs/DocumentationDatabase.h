#pragma once

#include "DocumentationObject.h"

#include <QString>
#include <QThread>

// SQLite stays the loader's own business: only what asks the children query itself needs it.
namespace SQLite {
class Database;
class Statement;
} // namespace SQLite

#include <atomic>
#include <vector>

// The loader of one browser window: reads a release's whole node tree on its own thread and
// hands it to the user-interface thread. Each loader opens its own read-only connection on
// its thread, so loaders of several windows never share or close each other's connection.
class DocumentationDatabase : public QThread {
    Q_OBJECT

public:
    // Opens nothing; start() runs the load.
    explicit DocumentationDatabase(QString path, QObject* parent = nullptr);
    // Asks a running load to stop and waits for it, so the thread always ends cleanly.
    ~DocumentationDatabase() override;

    QString Path() const;
    // The root nodes, in the order the roots query returned them. Read them only after Loaded.
    const std::vector<DocumentationObjectPtr>& Items() const;

    // Asks a running load to end early. After it, neither Loaded nor LoadFailed is raised.
    void stop();

    // The rows under the node `id` (a negative id gives the roots), on the given connection.
    static SQLite::Statement GetChildren(SQLite::Database& db, qint64 id);

Q_SIGNALS:
    // Raised once on the user-interface thread when the whole tree has been built.
    void Loaded(DocumentationDatabase* sender);
    // Raised instead of Loaded when the file cannot be read; the message can be shown as it is.
    void LoadFailed(DocumentationDatabase* sender, const QString& message);

protected:
    void run() override;

private:
    bool stopRequested() const;
    void raiseLoaded();
    void raiseLoadFailed(const QString& message);

    const QString mPath;
    std::vector<DocumentationObjectPtr> mItems;
    std::atomic<bool> mStopRequested{false};
};
