#pragma once

#include <QString>
#include <QVariant>

// Anything that can stand in an animator's queue: an operation or a keyframe. Held through
// std::shared_ptr, so a client can keep the entries it queued and look at them later.
class TesselAnimatorObject {
public:
    TesselAnimatorObject() = default;
    explicit TesselAnimatorObject(QString name) : Name(std::move(name)) {}
    virtual ~TesselAnimatorObject() = default;
    TesselAnimatorObject(const TesselAnimatorObject&) = default;
    TesselAnimatorObject& operator=(const TesselAnimatorObject&) = default;

    // For operations, a queued operation of the same name is replaced (case-insensitively);
    // for keyframes, a label for the client.
    QString Name;
    // The client's own payload; the animator never reads it.
    QVariant Tag;
};
