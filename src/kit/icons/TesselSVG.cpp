#include "TesselSVG.h"

#include "Clock.h"
#include "Errors.h"

#include <QPainter>
#include <QSvgRenderer>

struct TesselSVG::State {
    std::unique_ptr<TesselSVG> instance;
    bool mIsInitialized = false;
    qint64 initTime = 0;
    std::vector<InitializedCallback> onInitialized;
};

TesselSVG::State& TesselSVG::state() {
    static State shared;
    return shared;
}

TesselSVG::TesselSVG() {
    // Qt's SVG module needs no warm-up, so the renderer is ready as soon as it exists.
    setIsInitialized(true);
    invokeDelegates();
}

void TesselSVG::Initialize(InitializedCallback callback) {
    State& s = state();
    if (s.mIsInitialized) {
        if (callback)
            callback();
        return;
    }
    if (callback)
        s.onInitialized.push_back(std::move(callback));
    if (s.initTime != 0)
        return; // initialisation is under way; the callback waits for readiness
    s.initTime = Clock::microseconds();
    if (!s.instance)
        s.instance.reset(new TesselSVG);
}

bool TesselSVG::IsInitialized() {
    return state().mIsInitialized;
}

void TesselSVG::setIsInitialized(bool initialized) {
    state().mIsInitialized = initialized;
}

qint64 TesselSVG::initTime() {
    return state().initTime;
}

void TesselSVG::invokeDelegates() {
    // Taken out first: a callback may register another one, which then runs at once because
    // the renderer is ready, and an error thrown by a callback leaves no half-run list behind.
    std::vector<InitializedCallback> waiting;
    waiting.swap(state().onInitialized);
    for (const InitializedCallback& callback : waiting)
        if (callback)
            callback();
}

QImage TesselSVG::Render(const QString& svg, int width, int height) {
    State& s = state();
    if (!s.instance)
        s.instance.reset(new TesselSVG);
    if (!s.mIsInitialized)
        return {};
    if (svg.isEmpty() || width <= 0 || height <= 0)
        return {};
    return renderSVG(svg, width, height);
}

QImage TesselSVG::renderSVG(const QString& svg, int width, int height) {
    QSvgRenderer renderer(svg.toUtf8());
    if (!renderer.isValid())
        throw RuntimeError(QStringLiteral("The SVG document could not be decoded."));
    QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // Rendering straight into the target rectangle maps the document's view box onto the whole
    // picture: the same stretch as decoding at the document's size and scaling, without the
    // blur of a second resampling.
    renderer.render(&painter, QRectF(0, 0, width, height));
    return picture;
}
