#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// The one process-wide SVG renderer of the kit. Clients ask for it with Initialize() and a
// callback that runs once the renderer is ready; only a ready renderer produces pictures.
// Everything here belongs to the user-interface thread.
//
// Pictures are QImages in premultiplied ARGB; "no picture" is a null QImage.
class TesselSVG {
public:
    using InitializedCallback = std::function<void()>;

    // Makes sure the renderer exists and registers a readiness callback (may be empty).
    // A callback registered before readiness runs exactly once, in registration order, when
    // the renderer becomes ready; one registered afterwards runs at once.
    static void Initialize(InitializedCallback callback = {});

    static bool IsInitialized();
    // Changes only the flag: a renderer marked not ready refuses to render and queues the
    // callbacks of later Initialize requests until the flag is set again by construction.
    static void setIsInitialized(bool initialized);

    // The document rasterised into a width x height picture, stretched to fill it (the aspect
    // ratio is not kept) on a transparent ground. No picture for an empty document, a size
    // that is not positive, or a renderer that is not ready. A document the decoder cannot
    // read raises RuntimeError.
    static QImage Render(const QString& svg, int width, int height);

    // Microseconds of the platform clock at the first Initialize request; 0 before it.
    static qint64 initTime();

    TesselSVG(const TesselSVG&) = delete;
    TesselSVG& operator=(const TesselSVG&) = delete;
    ~TesselSVG() = default;

private:
    TesselSVG();

    static void invokeDelegates();
    static QImage renderSVG(const QString& svg, int width, int height);

    struct State;
    static State& state();
};
