#pragma once

class QAbstractButton;
class QAction;

namespace CommandButton {

// Makes a button show an action, as a tool button's default action does, while it
// keeps its own text, icon and look: a click triggers the action, and the button is
// enabled (and checked) as the action is, so that the menu entry and the button of
// one command are never apart.
void showAction(QAbstractButton *button, QAction *action);

} // namespace CommandButton
