// SPDX-License-Identifier: MIT
// Save As: the text as shown (only the filter's lines while one is set) into a file the user
// names, as UTF-8 with LF line ends. Nothing is written unless the user asks.
#include <QFileDialog>
#include <QMessageBox>
#include <QSaveFile>

#include "mleView.h"

namespace textview {

bool MleView::writeShownText(const QString &path, QString &error) const
{
    // A save file replaces the old one only once all of it is written: a full disk leaves the
    // old file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return false;
    }
    QString shown = shownText(0, model_.length());
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); // text that came in with CR LF
    const QByteArray bytes = shown.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

void MleView::saveAs()
{
    const QString path = QFileDialog::getSaveFileName(this, tr("Save As"));
    if (path.isEmpty())
        return;
    QString error;
    if (!writeShownText(path, error))
        QMessageBox::warning(this, tr("Save As"), tr("Could not save %1: %2").arg(path, error));
}

} // namespace textview
