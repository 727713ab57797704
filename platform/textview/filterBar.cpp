// SPDX-License-Identifier: MIT
#include "filterBar.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSignalBlocker>

namespace textview {

// Lays out a one-row bar with a text field, a checkbox and a count, and tells its owner what
// happens through signals. Typing or toggling the box emits changed(), after which text() and
// regularExpression() give the new state and showCount() takes the result to display. An event
// filter on both the field and the box catches the closing keys before either widget handles them.
FilterBar::FilterBar(QWidget *parent)
    : QWidget(parent), field_(new QLineEdit(this)), regular_(new QCheckBox(tr("&Regular expression"), this)),
      count_(new QLabel(this))
{
    // The window's own style, not the text's font; Alt+R ticks the box and leaves the typing in
    // the field.
    setFont(QApplication::font());
    regular_->setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    auto *label = new QLabel(tr("Filter:"), this);
    label->setBuddy(field_);
    field_->setAccessibleName(tr("Filter"));
    field_->setPlaceholderText(tr("text, or !text to hide"));
    field_->installEventFilter(this);
    regular_->installEventFilter(this);
    layout->addWidget(label);
    layout->addWidget(field_, 1);
    layout->addWidget(regular_);
    layout->addWidget(count_);
    connect(field_, &QLineEdit::textChanged, this, &FilterBar::changed);
    connect(regular_, &QCheckBox::toggled, this, &FilterBar::changed);
}

QString FilterBar::text() const { return field_->text(); }

bool FilterBar::regularExpression() const { return regular_->isChecked(); }

void FilterBar::focusField()
{
    field_->setFocus();
    // With the old text selected, the next character typed replaces it, while a cursor key keeps
    // it for editing.
    field_->selectAll();
}

void FilterBar::clear()
{
    // Silences the field until the function returns, so its textChanged does not reach changed();
    // the box keeps its tick.
    const QSignalBlocker blocker(field_);
    field_->clear();
}

void FilterBar::showCount(qint64 shown, qint64 total, bool valid)
{
    const QLocale locale;
    count_->setText(valid ? tr("%1 of %2 lines").arg(locale.toString(shown), locale.toString(total))
                          : tr("invalid expression"));
}

void FilterBar::keyPressEvent(QKeyEvent *e)
{
    e->accept(); // a key the field leaves is not the text's
}

bool FilterBar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    switch (static_cast<QKeyEvent *>(event)->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    // Tab has to be caught here, since the widget's own event handling would use it to move the
    // focus along.
    case Qt::Key_Tab:
        emit done();
        return true;
    case Qt::Key_Escape:
        emit cancelled();
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

} // namespace textview
