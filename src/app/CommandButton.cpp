/*
 * Ties a button to an action so that each keeps the other's state without sharing the action's
 * text or icon.
 */
#include "CommandButton.h"

#include <QAbstractButton>
#include <QAction>

void CommandButton::showAction(QAbstractButton *button, QAction *action)
{
    const auto follow = [button, action] {
        button->setEnabled(action->isEnabled());
        button->setChecked(action->isChecked());
    };
    // The changed signal fires only on later changes, so the button copies the action's current
    // state once right away.
    follow();
    QObject::connect(action, &QAction::changed, button, follow);
    // Checkable actions sync both ways; setChecked emits toggled only when the state really
    // changes, so the pair does not loop.
    if (action->isCheckable()) {
        QObject::connect(action, &QAction::toggled, button, &QAbstractButton::setChecked);
        QObject::connect(button, &QAbstractButton::toggled, action, &QAction::setChecked);
    } else {
        // A plain action is only triggered by a click.
        QObject::connect(button, &QAbstractButton::clicked, action, &QAction::trigger);
    }
}
