#pragma once

#include <QIcon>
#include <QPixmap>

/// The program's pictures, drawn rather than shipped so they stay sharp at
/// every size and scale factor.
namespace Artwork {

/// The Sendora mark (a paper plane on a blue tile), `size` pixels square.
QPixmap logo(int size);
/// The application icon, in the usual sizes.
QIcon applicationIcon();
/// The picture of the splash window and the about box: the mark beside the name.
QPixmap banner(const QSize &size);

} // namespace Artwork
