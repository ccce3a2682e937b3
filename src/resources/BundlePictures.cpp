/*
 * Caches each bundled picture under its name without a ".png" ending, matched in any case, so
 * "long" and "long.PNG" share one entry; a name the bundle lacks is cached as its null image.
 */
#include "BundlePictures.h"

#include <QHash>

namespace BundlePictures {

QImage picture(const QString& name) {
    static QHash<QString, QImage> loaded;
    QString bare = name;
    if (bare.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        bare.chop(4);
    const auto found = loaded.constFind(bare);
    if (found != loaded.constEnd())
        return *found;
    const QImage image(QStringLiteral(":/pictures/") + bare + QStringLiteral(".png"));
    loaded.insert(bare, image);
    return image;
}

} // namespace BundlePictures
