#pragma once

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

namespace TestSupport {

// Points HOME, the XDG folders and TMPDIR at a fresh folder that is removed afterwards, so a
// test never reads or writes the real home folder, and the update server at a refused
// loopback port. Must exist before Qt starts.
class IsolatedEnvironment {
public:
    IsolatedEnvironment();
    QString root() const { return mRoot.path(); }

private:
    QTemporaryDir mRoot;
};

} // namespace TestSupport

// Like QTEST_MAIN, but with an isolated home and the offscreen platform.
#define LOREBOOK_TEST_MAIN(TestObject)                                                             \
    int main(int argc, char** argv) {                                                              \
        TestSupport::IsolatedEnvironment environment;                                              \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);                                \
        QApplication app(argc, argv);                                                              \
        TestObject test;                                                                           \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
