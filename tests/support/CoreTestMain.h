#pragma once

#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QTest>

// LOREBOOK_TEST_MAIN for the tests of pure cores: no widgets, no graphics, only Qt Core.
#define LOREBOOK_CORE_TEST_MAIN(TestObject)                                                        \
    int main(int argc, char** argv) {                                                              \
        TestSupport::IsolatedEnvironment environment;                                              \
        QCoreApplication app(argc, argv);                                                          \
        TestObject test;                                                                           \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
