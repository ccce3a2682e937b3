// lorebook-bench-server FOLDER: serves the files of FOLDER over HTTP on 127.0.0.1, on a port
// the system picks, and prints that port on its first line. The download benchmark runs it as
// a process of its own, so the server's work and memory are not counted as the viewer's.
#include <QAbstractHttpServer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTextStream>

namespace {

class FolderServer : public QAbstractHttpServer {
public:
    explicit FolderServer(QString folder) : mFolder(std::move(folder)) {}

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override {
        // Only files directly in the folder, by their plain name.
        const QString name = request.url().path().section(QLatin1Char('/'), -1);
        auto file = std::make_unique<QFile>(QDir(mFolder).filePath(name));
        if (name.isEmpty() || name.startsWith(QLatin1Char('.')) ||
            !file->open(QIODevice::ReadOnly)) {
            makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
            return true;
        }
        // The responder streams the file in pieces and owns it from here on.
        makeResponder(request, socket).write(file.release(), "application/zip");
        return true;
    }

    void missingHandler(const QHttpServerRequest&, QTcpSocket*) override {}

private:
    QString mFolder;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2 || !QDir(arguments[1]).exists()) {
        QTextStream(stderr) << "usage: lorebook-bench-server FOLDER\n";
        return 2;
    }
    FolderServer server(arguments[1]);
    const quint16 port = server.listen(QHostAddress::LocalHost, 0);
    if (port == 0) {
        QTextStream(stderr) << "cannot listen on 127.0.0.1\n";
        return 1;
    }
    QTextStream(stdout) << port << Qt::endl;
    return app.exec();
}
