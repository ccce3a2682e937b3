#pragma once

#include <QTemporaryDir>

namespace TestSupport {

// Points HOME, the XDG folders and TMPDIR at a fresh folder that is removed afterwards, so a
// test never reads or writes the real home folder. Must exist before Qt starts.
class IsolatedEnvironment {
public:
    IsolatedEnvironment();
    QString root() const { return mRoot.path(); }

private:
    QTemporaryDir mRoot;
};

} // namespace TestSupport
