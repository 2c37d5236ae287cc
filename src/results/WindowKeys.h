#pragma once

class QWidget;

namespace WindowKeys {

// The window closes on the platform's close keys (Ctrl+W) and on Esc, as the
// result windows close on Ctrl+W.
void closeOnKeys(QWidget *window);

} // namespace WindowKeys
