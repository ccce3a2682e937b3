#pragma once

#include <QImage>
#include <QString>

// The pictures shipped with the program: `long` (the product logo, white on transparent, made
// for the blue logo panels), `v4_bg` (the About window's background) and `tkb_long` (the
// tool-chain badge). They are compiled in, so nothing is read from disk at run time.
namespace BundlePictures {

// The picture of that name, with or without its ".png" extension, loaded on first use and
// kept for the rest of the run; a null image for a name the bundle lacks.
// User-interface thread only.
QImage picture(const QString& name);

} // namespace BundlePictures
