#pragma once

#include "TestEnvironment.h"

#include <QApplication>
#include <QTest>

// Like QTEST_MAIN, but with an isolated home and the offscreen platform.
#define LOREBOOK_TEST_MAIN(TestObject)                                                             \
    int main(int argc, char** argv) {                                                              \
        TestSupport::IsolatedEnvironment environment;                                              \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);                                \
        QApplication app(argc, argv);                                                              \
        TestObject test;                                                                           \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
