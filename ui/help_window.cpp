#include "ui/help_window.h"

#include <QAction>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "files/file_io.h"
#include "resources/source_texts.h"
#include "ui/additional_functions_window.h"
#include "ui/source_texts.h"
#include "ui/startup.h"
#include "ui/widgets.h"

extern const unsigned char pw_help_text[];
extern const std::size_t pw_help_text_size;

namespace pw::ui {

namespace {
// 950 x 643 with a Windows frame, as the other windows count their sizes: the client
// area is 16 pixels narrower and 38 lower. The width is fixed; the outer height may
// not go below 480.
constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 38;
constexpr int kWidth = 950 - kFrameWidth;
constexpr int kInitialHeight = 643 - kFrameHeight;
constexpr int kMinimumHeight = 480 - kFrameHeight;
constexpr int kHelpTextWidth = 473;
constexpr QSize kShowButtonSize{227, 44};
constexpr QSize kPictureSize{24, 24};

// The pictures of the window's image list: 0 save, 1 show, 2 save the demo.
enum class Picture { Save, Show, SaveDemo };

QIcon picture(const QWidget* w, Picture p) {
  switch (p) {
    case Picture::Save: return w->style()->standardIcon(QStyle::SP_DialogSaveButton);
    case Picture::Show: return w->style()->standardIcon(QStyle::SP_FileDialogContentsView);
    case Picture::SaveDemo: return w->style()->standardIcon(QStyle::SP_DriveFDIcon);
  }
  return {};
}

struct SourceActions {
  const char* showName;
  const char* showCaption;
  const char* buttonCaption;  // the tool button's own caption, where it has one
  const char* showButton;
  const char* saveName;
  const char* saveCaption;
  Picture savePicture;
  const char* proposedName;
};

constexpr std::array<SourceActions, HelpWindow::kSources> kActions{{
    {"showproc1", "Show Procedure 1", nullptr, "ToolButton2", "saveproc1", "Save source of procedure 1",
     Picture::Save, kInstallerSourceName.data()},
    {"showproc2", "Show Procedure 2", nullptr, "ToolButton3", "saveproc2", "Save source of procedure 2",
     Picture::Save, kLoaderSourceName.data()},
    {"showchangedisk", "Show change disk procedure", nullptr, "ToolButton4", "savechangedisk",
     "Save change disk procedure", Picture::Save, kSyncEngineSourceName.data()},
    {"SHOWDEMO", "Show simple use Deterministic Loader demo", "Show simple demo that is using determ. loader ",
     "ToolButton5", "savedemo", "Save source of a simple demo that is using Deterministic Loader", Picture::SaveDemo,
     kDemoSourceName.data()},
}};

// The display holds the source's lines; the file's last line end is not an
// empty line of its own.
QString displayText(QString source) {
  if (source.endsWith('\n')) source.chop(1);
  return source;
}

// The help text is laid out in lines of up to 72 characters: a fixed font
// small enough for such a line to fit the left panel beside its scroll bar.
QFont helpTextFont() {
  constexpr int kColumns = 72;
  constexpr int kRoom = kHelpTextWidth - 30;
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  for (int pixels = 13; pixels > 7; --pixels) {
    font.setPixelSize(pixels);
    if (QFontMetrics(font).horizontalAdvance(QString(kColumns, 'M')) <= kRoom) break;
  }
  return font;
}

}  // namespace

QString helpText() {
  return QString::fromLatin1(reinterpret_cast<const char*>(pw_help_text), static_cast<qsizetype>(pw_help_text_size));
}

QString HelpWindow::proposedName(Source source) { return kActions[index(source)].proposedName; }

HelpWindow::HelpWindow(DialogPort& port, QWidget* parent) : QDialog(parent), port_(port) {
  setObjectName("HelpWindow");
  setWindowTitle("HELP FOR PLATTERWRIGHT AND DETERMINISTIC LOADER");
  setFont(formFont());
  setFixedWidth(kWidth);
  setMinimumHeight(kMinimumHeight);
  setMaximumHeight(QWIDGETSIZE_MAX);
  resize(kWidth, kInitialHeight);

  sources_ = {installerSource(), loaderSource(), syncChangeDiskSource(), demoSource()};

  auto* escape = new QAction("ESCAPE", this);
  escape->setObjectName("ESCAPE");
  escape->setShortcut(QKeySequence(Qt::Key_Escape));
  connect(escape, &QAction::triggered, this, &HelpWindow::onEscape);
  addAction(escape);

  showBar_ = new QToolBar(this);
  showBar_->setObjectName("ToolBar1");
  showBar_->setIconSize(kPictureSize);
  showBar_->setMovable(false);
  for (std::size_t i = 0; i < kSources; ++i) {
    const SourceActions& a = kActions[i];
    const auto source = static_cast<Source>(i);
    show_[i] = new QAction(picture(this, Picture::Show), a.showCaption, this);
    show_[i]->setObjectName(a.showName);
    if (a.buttonCaption != nullptr) show_[i]->setIconText(a.buttonCaption);
    connect(show_[i], &QAction::triggered, this, [this, source] { onShowSource(source); });
    save_[i] = new QAction(picture(this, a.savePicture), a.saveCaption, this);
    save_[i]->setObjectName(a.saveName);
    connect(save_[i], &QAction::triggered, this, [this, source] { onSaveSource(source); });
    // A source this program was built without cannot be shown or saved.
    if (sources_[i].isEmpty()) {
      show_[i]->setEnabled(false);
      save_[i]->setEnabled(false);
      show_[i]->setToolTip("This program was built without this source.");
    }
    showButtons_[i] = new QToolButton(showBar_);
    showButtons_[i]->setObjectName(a.showButton);
    showButtons_[i]->setAutoRaise(true);
    showButtons_[i]->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    showButtons_[i]->setFixedSize(kShowButtonSize);
    showButtons_[i]->setDefaultAction(show_[i]);
    showBar_->addWidget(showButtons_[i]);
  }
  // Nothing can be saved before a source has been shown.
  save_[index(Source::Installer)]->setEnabled(false);

  textView_ = new QPlainTextEdit(this);
  textView_->setObjectName("Memo1");
  textView_->setReadOnly(true);
  textView_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  textView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  textView_->setFont(helpTextFont());
  textView_->setPlainText(helpText());
  textView_->setFixedWidth(kHelpTextWidth);

  auto* sourcePanel = new QWidget(this);
  sourcePanel->setObjectName("Panel2");
  sourceView_ = new QPlainTextEdit(sourcePanel);
  sourceView_->setObjectName("Memo2");
  sourceView_->setReadOnly(true);
  sourceView_->setLineWrapMode(QPlainTextEdit::NoWrap);
  sourceView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  sourceView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  sourceView_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  sourceView_->hide();
  auto* sourceLayout = new QVBoxLayout(sourcePanel);
  sourceLayout->setContentsMargins(0, 0, 0, 0);
  sourceLayout->addWidget(sourceView_);

  auto* middle = new QHBoxLayout;
  middle->setContentsMargins(0, 0, 0, 0);
  middle->setSpacing(0);
  middle->addWidget(textView_);
  middle->addWidget(sourcePanel, 1);

  loaderPanel_ = new LoaderPanel(port, saveDialog_, this);
  for (QRadioButton* button : {loaderPanel_->controls().timed, loaderPanel_->controls().paced})
    connect(button, &QRadioButton::toggled, this, [this](bool on) {
      if (on) onTransferChanged();
    });

  saveBar_ = new QToolBar(this);
  saveBar_->setObjectName("ToolBar2");
  saveBar_->setIconSize(kPictureSize);
  saveBar_->setMovable(false);
  saveButton_ = new QToolButton(saveBar_);
  saveButton_->setObjectName("ToolButton1");
  saveButton_->setAutoRaise(true);
  saveButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  saveButton_->setDefaultAction(save_[index(Source::Installer)]);
  saveBar_->addWidget(saveButton_);

  statusBar_ = new QStatusBar(this);
  statusBar_->setObjectName("StatusBar1");
  statusBar_->setSizeGripEnabled(false);
  statusBar_->addWidget(new StatusPanel(222, statusBar_));
  statusBar_->addWidget(new StatusPanel(50, statusBar_));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(showBar_);
  layout->addLayout(middle, 1);
  layout->addWidget(loaderPanel_);
  layout->addWidget(saveBar_);
  layout->addWidget(statusBar_);
}

void HelpWindow::attachAdditionalFunctions(AdditionalFunctionsWindow* window) {
  QPushButton* button = loaderPanel_->controls().additionalButton;
  button->setEnabled(window != nullptr);
  if (window != nullptr) connect(button, &QPushButton::clicked, window, &AdditionalFunctionsWindow::showModal);
}

void HelpWindow::onTransferChanged() {
  const auto set =
      loaderSources(loaderPanel_->transfer() == Transfer::Paced ? SourceTransfer::Paced : SourceTransfer::Timed);
  if (!set) return;
  for (const NamedSource& named : *set)
    for (Source s : {Source::Installer, Source::Loader})
      if (proposedName(s) == QLatin1String(named.fileName.c_str()))
        sources_[index(s)] = QString::fromLatin1(named.text.data(), static_cast<qsizetype>(named.text.size()));
  if (shown_ == Source::Installer || shown_ == Source::Loader)
    sourceView_->setPlainText(displayText(sources_[index(*shown_)]));
}

void HelpWindow::onShowSource(Source source) {
  const std::size_t i = index(source);
  if (sources_[i].isEmpty()) return;
  shown_ = source;
  // Sources are saved under the assembler filter; a program export may have
  // left the program-file filter and extension in the shared dialog.
  saveDialog_.filterIndex = 1;
  saveDialog_.defaultSuffix = "*.ASM";
  sourceView_->show();
  if (source == Source::Installer) save_[i]->setEnabled(true);
  sourceView_->setPlainText(displayText(sources_[i]));
  saveButton_->setDefaultAction(save_[i]);
}

void HelpWindow::onSaveSource(Source source) {
  FileDialogRequest request;
  request.filter = saveDialog_.filter;
  request.filterIndex = saveDialog_.filterIndex;
  request.defaultSuffix = saveDialog_.defaultSuffix;
  request.fileName = proposedName(source);
  request.confirmOverwrite = true;
  const QString chosen = port_.saveFile(this, request);
  if (chosen.isEmpty()) return;  // cancelled: nothing written
  // Every line of the source, the last one included, as 8-bit text with CR LF:
  // the lines the display shows once the action is bound (the display is
  // read-only), and the action's own source if it is triggered otherwise.
  const std::string bytes = savedSourceBytes(sources_[index(source)].toLatin1().toStdString());
  if (auto error = writeFileAtomic(toCore(chosen), bytes)) port_.error(this, fromCore(error->text));
}

void HelpWindow::showModal() {
  setWindowModality(Qt::ApplicationModal);
  centreOnScreen(this);
  open();
}

void HelpWindow::onEscape() { close(); }

}  // namespace pw::ui
