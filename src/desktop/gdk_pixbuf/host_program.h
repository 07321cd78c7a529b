// Which program the loader runs in, for the one host that needs to be met in its own way.
#pragma once

namespace bitloom::gdk_pixbuf {

// True inside tumblerd, the thumbnail service of Xfce (Thunar's thumbnails).
bool InsideTumbler();

}  // namespace bitloom::gdk_pixbuf
