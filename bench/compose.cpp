/*
 * Times how long the shared page composer takes to build one light-mode page from 100 kB of
 * generated content with a search string. One untimed page comes first. It prints the median and
 * worst of the timed rounds and exits 1 when the median is above one millisecond.
 */
#include "PageComposer.h"
#include "PageHeader.h"
#include "Scenario.h"

#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace {

// A release page of the given size: paragraphs with a little markup, as releases hold them.
QByteArray sampleContent(qsizetype bytes) {
    const QByteArray paragraph =
        "<p>The <code>Resize</code> method changes the control's size over the given time, "
        "easing as the <b>SineOut</b> curve says.</p>\n";
    QByteArray content;
    // Reserving one extra paragraph avoids regrowth when the last append overshoots the target
    // before the truncate.
    content.reserve(bytes + paragraph.size());
    while (content.size() < bytes)
        content.append(paragraph);
    content.truncate(bytes);
    return content;
}

int run(const QStringList& arguments) {
    // With no argument there are 200 rounds; a non-number or zero converts to 0 and is raised to
    // 1.
    const int rounds = arguments.isEmpty() ? 200 : std::max(1, arguments.first().toInt());
    const PageComposer& composer = PageHeader::composer();
    const QByteArray content = sampleContent(100 * 1024);
    const QString search = QStringLiteral("resize, sineout");

    // The first page builds the frame of its mode; what a user waits for after that is the rest.
    composer.compose("light", content, search);
    std::vector<qint64> nanoseconds;
    qsizetype pageSize = 0;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        const QByteArray page = composer.compose("light", content, search);
        nanoseconds.push_back(timer.nsecsElapsed());
        pageSize = page.size();
    }
    std::sort(nanoseconds.begin(), nanoseconds.end());
    // After sorting, the middle element is the median; with 200 rounds that is index 100, the
    // upper of the two middle values.
    const double median = double(nanoseconds[nanoseconds.size() / 2]) / 1e6;
    const double worst = double(nanoseconds.back()) / 1e6;
    QTextStream(stdout) << "compose: 100 kB page " << QString::number(median, 'f', 3)
                        << " ms (median of " << rounds << ", worst "
                        << QString::number(worst, 'f', 3) << " ms, page " << pageSize / 1024
                        << " kB)\n";
    return median <= 1.0 ? 0 : 1;
}

const BenchScenario reg("compose", "compose [ROUNDS]  composes a page of 100 kB of content", run);

} // namespace
