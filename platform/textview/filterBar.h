// SPDX-License-Identifier: MIT
// The live filter's field below the text: the text to look for, whether it is a regular
// expression (Alt+R), and how many lines are shown of how many.
#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace textview {

class FilterBar : public QWidget {
    Q_OBJECT
public:
    explicit FilterBar(QWidget *parent);

    QString text() const;
    bool regularExpression() const;
    void focusField();
    // Empties the field without a change to tell.
    void clear();
    void showCount(qint64 shown, qint64 total, bool valid);

signals:
    void changed();
    // Return or Tab: back to the text with the filter kept.
    void done();
    // Escape: the filter goes.
    void cancelled();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    QLineEdit *field_;
    QCheckBox *regular_;
    QLabel *count_;
};

} // namespace textview
