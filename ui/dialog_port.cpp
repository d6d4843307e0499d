#include "ui/dialog_port.h"

#include <QFileDialog>
#include <QMessageBox>

namespace pw::ui {

namespace {

QString suffixOf(const QString& declared) {
  QString s = declared;
  if (s.startsWith("*.")) s = s.mid(2);
  else if (s.startsWith('.')) s = s.mid(1);
  return s;
}

QFileDialog* makeDialog(QWidget* parent, const FileDialogRequest& r, QFileDialog::AcceptMode mode) {
  auto* d = new QFileDialog(parent);
  d->setAttribute(Qt::WA_DeleteOnClose, false);
  d->setAcceptMode(mode);
  const QStringList filters = qtFilters(r.filter);
  d->setNameFilters(filters);
  if (r.filterIndex >= 1 && r.filterIndex <= filters.size()) d->selectNameFilter(filters.at(r.filterIndex - 1));
  if (!r.defaultSuffix.isEmpty()) d->setDefaultSuffix(suffixOf(r.defaultSuffix));
  if (!r.folder.isEmpty()) d->setDirectory(r.folder);
  if (!r.fileName.isEmpty()) d->selectFile(r.fileName);
  d->setOption(QFileDialog::ReadOnly, false);
  d->setOption(QFileDialog::DontConfirmOverwrite, !r.confirmOverwrite);
  d->setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile
                 : r.multiSelect                  ? QFileDialog::ExistingFiles
                                                  : QFileDialog::ExistingFile);
  return d;
}

// The core's messages separate their parts with carriage returns.
QString boxText(const QString& text) {
  QString t = text;
  t.replace("\r\n", "\n");
  t.replace('\r', '\n');
  return t;
}

}  // namespace

void QtDialogPort::message(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, QString(), boxText(text), QMessageBox::Ok, parent);
  box.exec();
}

void QtDialogPort::error(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Critical, QString(), boxText(text), QMessageBox::Ok, parent);
  box.exec();
}

QStringList QtDialogPort::openFiles(QWidget* parent, const FileDialogRequest& request) {
  std::unique_ptr<QFileDialog> d(makeDialog(parent, request, QFileDialog::AcceptOpen));
  if (d->exec() != QDialog::Accepted) return {};
  return d->selectedFiles();
}

QString QtDialogPort::saveFile(QWidget* parent, const FileDialogRequest& request) {
  std::unique_ptr<QFileDialog> d(makeDialog(parent, request, QFileDialog::AcceptSave));
  if (d->exec() != QDialog::Accepted) return {};
  const int chosen = static_cast<int>(qtFilters(request.filter).indexOf(d->selectedNameFilter()));
  chosenSaveFilter_ = chosen >= 0 ? chosen + 1 : request.filterIndex;
  const QStringList files = d->selectedFiles();
  return files.isEmpty() ? QString() : files.first();
}

bool QtDialogPort::confirm(QWidget* parent, const QString& question) {
  QMessageBox box(QMessageBox::Question, QString(), boxText(question), QMessageBox::Yes | QMessageBox::No, parent);
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

bool ScriptedDialogPort::confirm(QWidget*, const QString& question) {
  questions.push_back(question);
  if (confirmAnswers.empty()) return true;
  const bool yes = confirmAnswers.front();
  confirmAnswers.pop_front();
  return yes;
}

QStringList ScriptedDialogPort::openFiles(QWidget*, const FileDialogRequest& request) {
  openRequests.push_back(request);
  if (openAnswers.empty()) return {};
  QStringList a = openAnswers.front();
  openAnswers.pop_front();
  return a;
}

QString ScriptedDialogPort::saveFile(QWidget*, const FileDialogRequest& request) {
  saveRequests.push_back(request);
  chosenSaveFilter_ = request.filterIndex;
  if (!saveFilterAnswers.empty()) {
    chosenSaveFilter_ = saveFilterAnswers.front();
    saveFilterAnswers.pop_front();
  }
  if (saveAnswers.empty()) return {};
  QString a = saveAnswers.front();
  saveAnswers.pop_front();
  return a;
}

void WindowMessages::show(const std::string& text) { port_.message(parent_, fromCore(text)); }

QStringList qtFilters(const QString& declaredFilter) {
  const QStringList parts = declaredFilter.split('|');
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString description = parts.at(i);
    QStringList patterns = parts.at(i + 1).split(';', Qt::SkipEmptyParts);
    for (QString& p : patterns)
      if (p == "*.*") p = "*";
    // Keep the description's own text, with the pattern list Qt reads in the brackets.
    const int open = description.lastIndexOf('(');
    if (open >= 0) description = description.left(open).trimmed();
    out << description + " (" + patterns.join(' ') + ")";
  }
  return out;
}

QString fromCore(const std::string& s) { return QString::fromLocal8Bit(s.data(), static_cast<qsizetype>(s.size())); }
std::string toCore(const QString& s) { return s.toLocal8Bit().toStdString(); }

}  // namespace pw::ui
