#pragma once

#include "TestEnvironment.h"

#include <QApplication>
#include <QTest>

// Like QTEST_MAIN, but with an isolated home and the offscreen platform.
#define LOREBOOK_TEST_MAIN(TestObject) LOREBOOK_TEST_MAIN_WITH(TestObject, (void)0)

// The same, running `beforeApplication` before the application object exists: what the web
// engine must know before it starts (PageEngine::prepare).
#define LOREBOOK_TEST_MAIN_WITH(TestObject, beforeApplication)                                     \
    int main(int argc, char** argv) {                                                              \
        TestSupport::IsolatedEnvironment environment;                                              \
        beforeApplication;                                                                         \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);                                \
        QApplication app(argc, argv);                                                              \
        TestObject test;                                                                           \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
