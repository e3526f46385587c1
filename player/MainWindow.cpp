/*
 * Builds the player's main window and keeps it in step with Player. Widget signals call Player
 * methods, and Player::changed calls Refresh, which reads one PlayerStatus and updates only what
 * differs from what is shown. Two version counters decide whether the playlist model is reset or
 * only its visible rows are redrawn, and shownPlaying_ decides when the marked row moves. Sliders
 * and toggles are written with their signals blocked, so that showing a state never sends it back
 * to Player. Files from the menus and from drops go through ExpandSources and then to the add
 * handler or to Player::AddEntries.
 */
#include "player/MainWindow.h"

#include <algorithm>
#include <chrono>

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QSignalBlocker>
#include <QSlider>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "player/ElidedLabel.h"
#include "player/Player.h"
#include "player/PlaylistViewModel.h"
#include "player/TimeText.h"
#include "player/TransportIcons.h"

namespace zorva {
namespace {

QString Text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

QString Duration(std::chrono::milliseconds duration) {
    return Text(FormatDuration(duration));
}

QString FormatLine(const PlayerStatus& status) {
    // Nothing is shown for an empty list or for a sample rate of zero.
    if (status.count == 0 || status.sampleRateHz == 0)
        return {};
    const QString channels = status.channels == 1 ? QStringLiteral("Mono")
                             : status.channels == 2
                                 ? QStringLiteral("Stereo")
                                 : QStringLiteral("%1 Kanäle").arg(status.channels);
    // The rate is shown in kHz with three significant digits: 44100 gives 44.1, 48000 gives 48,
    // and 192000 gives 192.
    return QStringLiteral("%1 kHz  ·  %2 kbps  ·  %3")
        .arg(QString::number(status.sampleRateHz / 1000.0, 'g', 3))
        .arg(status.bitrateKbps)
        .arg(channels);
}

QToolButton* TransportButton(QWidget* parent, TransportSymbol symbol, const QString& tip) {
    auto* button = new QToolButton(parent);
    // The icon is drawn once, in the button-text colour of the parent's palette at the time of
    // this call.
    button->setIcon(TransportIcon(symbol, parent->palette().color(QPalette::ButtonText)));
    button->setIconSize(QSize(20, 20));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    return button;
}

QToolButton* ToggleButton(QWidget* parent, const QString& text, const QString& tip) {
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(tip);
    button->setCheckable(true);
    button->setObjectName(QStringLiteral("toggle"));
    return button;
}

}  // namespace

MainWindow::MainWindow(Player& player, QWidget* parent) : QMainWindow(parent), player_(player) {
    setWindowTitle(QStringLiteral("Zorva-Player"));
    setAcceptDrops(true);
    resize(560, 600);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(14, 12, 14, 8);
    layout->setSpacing(10);
    layout->addWidget(BuildNowPlaying());
    layout->addWidget(BuildControls());

    playlist_ = new QTreeView(central);
    playlist_->setObjectName(QStringLiteral("playlist"));
    QFont marked = playlist_->font();
    marked.setBold(true);
    // A bold copy of the view's font goes to the model. FitNumberColumns measures with the same
    // face.
    playlistModel_ = new PlaylistViewModel(player_, marked, this);
    playlist_->setModel(playlistModel_);
    playlist_->setRootIsDecorated(false);
    playlist_->setItemsExpandable(false);
    playlist_->setUniformRowHeights(true);
    playlist_->setAlternatingRowColors(true);
    playlist_->setSelectionMode(QAbstractItemView::SingleSelection);
    playlist_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    playlist_->header()->setStretchLastSection(false);
    // Sized once per rebuild: fitting to contents measures every row on each
    // change, which made filling in the names of a large list quadratic.
    playlist_->header()->setSectionResizeMode(0, QHeaderView::Fixed);
    // The title column takes whatever width is left between the two fixed columns that
    // FitNumberColumns sizes.
    playlist_->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    playlist_->header()->setSectionResizeMode(2, QHeaderView::Fixed);
    connect(playlist_, &QTreeView::activated, this,
            [this](const QModelIndex& index) { player_.PlayIndex(index.row()); });
    layout->addWidget(playlist_, 1);
    setCentralWidget(central);

    summary_ = new QLabel(this);
    statusBar()->addPermanentWidget(summary_);
    statusBar()->setSizeGripEnabled(false);

    BuildMenus();

    connect(&player_, &Player::changed, this, &MainWindow::Refresh);
    // This first call fills every widget from the present status; after that, each changed signal
    // repeats it.
    Refresh();
}

QWidget* MainWindow::BuildNowPlaying() {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("nowPlaying"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(2);

    title_ = new ElidedLabel(panel);
    title_->setObjectName(QStringLiteral("title"));
    artist_ = new ElidedLabel(panel);
    artist_->setObjectName(QStringLiteral("artist"));
    format_ = new QLabel(panel);
    format_->setObjectName(QStringLiteral("format"));

    position_ = new QSlider(Qt::Horizontal, panel);
    position_->setObjectName(QStringLiteral("position"));
    // The seek is sent only on release, so a drag makes a single seek. ShowTime leaves the slider
    // alone while it is held down, so the drag is not pulled back.
    connect(position_, &QSlider::sliderReleased, this, [this] {
        // The slider counts milliseconds.
        player_.Seek(std::chrono::milliseconds{position_->value()});
    });
    time_ = new QLabel(panel);
    time_->setObjectName(QStringLiteral("time"));
    // The minimum width keeps the slider's width steady while the time text changes, as long as
    // that text fits in 110 pixels.
    time_->setMinimumWidth(110);
    time_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* timeRow = new QHBoxLayout;
    timeRow->addWidget(position_, 1);
    timeRow->addWidget(time_);

    layout->addWidget(title_);
    layout->addWidget(artist_);
    layout->addSpacing(8);
    layout->addLayout(timeRow);
    layout->addWidget(format_);
    return panel;
}

QWidget* MainWindow::BuildControls() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    auto* previous =
        TransportButton(row, TransportSymbol::Previous, QStringLiteral("Vorheriger Titel (Z)"));
    playPause_ = TransportButton(row, TransportSymbol::Play, QStringLiteral("Abspielen (X)"));
    auto* pause = TransportButton(row, TransportSymbol::Pause, QStringLiteral("Pause (C)"));
    auto* stop = TransportButton(row, TransportSymbol::Stop, QStringLiteral("Stopp (V)"));
    auto* next = TransportButton(row, TransportSymbol::Next, QStringLiteral("Nächster Titel (B)"));
    connect(previous, &QToolButton::clicked, this, [this] { player_.Previous(); });
    connect(playPause_, &QToolButton::clicked, this, [this] { player_.Play(); });
    connect(pause, &QToolButton::clicked, this, [this] { player_.TogglePause(); });
    connect(stop, &QToolButton::clicked, this, [this] { player_.Stop(); });
    connect(next, &QToolButton::clicked, this, [this] { player_.Next(); });
    for (auto* button : {previous, playPause_, pause, stop, next})
        layout->addWidget(button);
    layout->addSpacing(12);

    shuffle_ =
        ToggleButton(row, QStringLiteral("Zufall"), QStringLiteral("Zufällige Reihenfolge (S)"));
    repeat_ =
        ToggleButton(row, QStringLiteral("Wiederholen"), QStringLiteral("Liste wiederholen (R)"));
    // Each toggle calls Player, so Refresh sets their checked state with signals blocked;
    // otherwise showing the state would call SetShuffle and SetRepeat again.
    connect(shuffle_, &QToolButton::toggled, this, [this](bool on) { player_.SetShuffle(on); });
    connect(repeat_, &QToolButton::toggled, this, [this](bool on) { player_.SetRepeat(on); });
    layout->addWidget(shuffle_);
    layout->addWidget(repeat_);
    layout->addStretch(1);

    auto* speaker = new QLabel(row);
    speaker->setPixmap(TransportIcon(TransportSymbol::Volume, palette().color(QPalette::WindowText))
                           .pixmap(18, 18));
    volume_ = new QSlider(Qt::Horizontal, row);
    volume_->setObjectName(QStringLiteral("volume"));
    volume_->setRange(0, 255);
    volume_->setFixedWidth(110);
    volume_->setToolTip(QStringLiteral("Lautstärke"));
    // Unlike the position slider, every step of a volume drag reaches Player. Refresh does not
    // move this slider while it is held down.
    connect(volume_, &QSlider::valueChanged, this, [this](int value) { player_.SetVolume(value); });
    layout->addWidget(speaker);
    layout->addWidget(volume_);
    return row;
}

void MainWindow::BuildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&Datei"));
    file->addAction(QStringLiteral("Dateien &hinzufügen…"), QKeySequence::Open, this,
                    &MainWindow::AddFiles);
    file->addAction(QStringLiteral("&Ordner hinzufügen…"), this, &MainWindow::AddFolder);
    file->addAction(QStringLiteral("Wiedergabeliste &leeren"), this,
                    [this] { player_.SetPlaylist({}); });
    file->addSeparator();
    file->addAction(QStringLiteral("&Beenden"), QKeySequence::Quit, this, [this] { close(); });

    QMenu* playback = menuBar()->addMenu(QStringLiteral("&Wiedergabe"));
    // Each playback action captures its slot by value and runs it on player_ when triggered. The
    // keys are the same ones the button tool tips name.
    auto add = [&](const QString& text, const QKeySequence& key, auto slot) {
        playback->addAction(text, key, this, [this, slot] { slot(player_); });
    };
    add(QStringLiteral("&Vorheriger Titel"), QKeySequence(Qt::Key_Z),
        [](Player& p) { p.Previous(); });
    add(QStringLiteral("&Abspielen"), QKeySequence(Qt::Key_X), [](Player& p) { p.Play(); });
    add(QStringLiteral("&Pause"), QKeySequence(Qt::Key_C), [](Player& p) { p.TogglePause(); });
    add(QStringLiteral("&Stopp"), QKeySequence(Qt::Key_V), [](Player& p) { p.Stop(); });
    add(QStringLiteral("&Nächster Titel"), QKeySequence(Qt::Key_B), [](Player& p) { p.Next(); });
    playback->addSeparator();
    // The menu toggles read the present flag from Status and set the opposite. The buttons then
    // follow through Refresh.
    add(QStringLiteral("&Zufall ein/aus"), QKeySequence(Qt::Key_S),
        [](Player& p) { p.SetShuffle(!p.Status().shuffle); });
    add(QStringLiteral("&Wiederholen ein/aus"), QKeySequence(Qt::Key_R),
        [](Player& p) { p.SetRepeat(!p.Status().repeat); });

    pluginsMenu_ = menuBar()->addMenu(QStringLiteral("&Plug-ins"));
    // Starts with the disabled placeholder entry until SetPlugins is called with descriptions.
    SetPlugins({}, {});

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Hilfe"));
    help->addAction(QStringLiteral("Ü&ber Zorva-Player"), this, [this] {
        QMessageBox::about(this, QStringLiteral("Über Zorva-Player"),
                           QStringLiteral("<b>Zorva-Player</b> %1<br>Ein kleiner Musikspieler, "
                                          "der Zorva-Plug-ins lädt.")
                               .arg(QStringLiteral(ZORVA_VERSION)));
    });
}

void MainWindow::SetPlugins(const std::vector<std::string>& descriptions,
                            std::function<void(std::size_t)> configure) {
    // Each action captures only its index and calls configure_ when triggered. So the index always
    // goes to the callback from the latest call, and an empty callback makes the entries do
    // nothing.
    configure_ = std::move(configure);
    pluginsMenu_->clear();
    if (descriptions.empty()) {
        pluginsMenu_->addAction(QStringLiteral("Keine Plug-ins geladen"))->setEnabled(false);
        return;
    }
    for (std::size_t i = 0; i < descriptions.size(); ++i) {
        pluginsMenu_->addAction(Text(descriptions[i]) + QStringLiteral("…"), this, [this, i] {
            if (configure_)
                configure_(i);
        });
    }
}

void MainWindow::SetCloseHandler(std::function<void()> handler) {
    closeHandler_ = std::move(handler);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!closeHandler_) {
        QMainWindow::closeEvent(event);
        return;
    }
    // With a handler set, the event is ignored, so the window stays open and the handler is called
    // instead. Without a handler, QMainWindow closes the window as usual.
    event->ignore();
    closeHandler_();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Only drags carrying URLs are accepted, and without this acceptance no drop reaches
    // dropEvent.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    std::vector<std::string> sources;
    for (const QUrl& url : event->mimeData()->urls()) {
        // Non-local URLs are skipped, so a drop of only such URLs still calls AddSources, with an
        // empty list.
        if (url.isLocalFile())
            sources.push_back(url.toLocalFile().toStdString());
    }
    AddSources(sources);
    event->acceptProposedAction();
}

void MainWindow::AddSources(const std::vector<std::string>& sources) {
    // The files from ExpandSources go to the add handler when one is set, otherwise straight to
    // Player::AddEntries. Any problems are joined into one status-bar message shown for 8000 ms.
    const ExpandedSources expanded = ExpandSources(sources);
    if (addHandler_)
        addHandler_(expanded.files);
    else
        player_.AddEntries(MakeEntries(expanded.files));
    if (!expanded.problems.empty()) {
        QStringList lines;
        for (const auto& problem : expanded.problems)
            lines << Text(problem);
        statusBar()->showMessage(lines.join(QStringLiteral("; ")), 8000);
    }
}

void MainWindow::AddFiles() {
    const QStringList files = QFileDialog::getOpenFileNames(
        this, QStringLiteral("Dateien hinzufügen"), QString(),
        QStringLiteral(
            "Audio und Wiedergabelisten (*.mp3 *.ogg *.oga *.opus *.flac *.wav *.m4a "
            "*.aac *.wma *.wv *.ape *.mpc *.aif *.aiff *.m3u *.m3u8);;Alle Dateien (*)"));
    std::vector<std::string> sources;
    for (const QString& file : files)
        sources.push_back(file.toStdString());
    AddSources(sources);
}

void MainWindow::AddFolder() {
    const QString folder =
        QFileDialog::getExistingDirectory(this, QStringLiteral("Ordner hinzufügen"));
    // A cancelled dialog returns an empty string, and then nothing is added.
    if (!folder.isEmpty())
        AddSources({folder.toStdString()});
}

void MainWindow::SetAddHandler(std::function<void(const std::vector<std::string>&)> handler) {
    addHandler_ = std::move(handler);
}

void MainWindow::RebuildPlaylist() {
    playlistModel_->Reset();
    FitNumberColumns(playlistModel_->rowCount());
    // The total is cached in shownTotal_, because ShowSummary reads it from there.
    shownTotal_ = player_.TotalLength();
    ShowSummary();
    // A value of -2 differs from a mark of -1 and from any row, so the same Refresh marks the row
    // and scrolls to it again on the reset model.
    shownPlaying_ = -2;
}

// Wide enough for the largest row number and a length of hours, in the bold
// face of the playing row.
void MainWindow::FitNumberColumns(int count) {
    QFont bold = playlist_->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    const int padding = 2 * metrics.horizontalAdvance(QLatin1Char('0'));
    playlist_->header()->resizeSection(
        0, metrics.horizontalAdvance(QString::number(std::max(count, 1))) + padding);
    playlist_->header()->resizeSection(
        2, metrics.horizontalAdvance(QStringLiteral("00:00:00")) + padding);
}

void MainWindow::ShowSummary() {
    const int count = playlistModel_->rowCount();
    // The total comes from shownTotal_, so every caller sets that field first, as RebuildPlaylist
    // and Refresh do.
    summary_->setText(
        count == 0 ? QStringLiteral("Wiedergabeliste leer")
                   : QStringLiteral("%1 Titel  ·  %2").arg(count).arg(Duration(shownTotal_)));
}

void MainWindow::ShowRunningTime() {
    ShowTime(player_.Status());
}

void MainWindow::ShowTime(const PlayerStatus& status) {
    const char* state = status.state == PlayState::Playing  ? "▶"
                        : status.state == PlayState::Paused ? "❚❚"
                                                            : "■";
    time_->setText(
        QStringLiteral("%1  %2 / %3")
            .arg(QString::fromUtf8(state), Duration(status.position), Duration(status.length)));
    // While the user holds the slider it is left alone. Otherwise the range, value and enabled
    // state are set with its signals blocked, so none of these updates fires a slider signal.
    if (!position_->isSliderDown()) {
        const QSignalBlocker block(position_);
        // QSlider takes an int, so the range is capped at INT32_MAX milliseconds, about 24.8 days.
        position_->setRange(
            0, static_cast<int>(std::min<std::int64_t>(status.length.count(), INT32_MAX)));
        position_->setValue(static_cast<int>(status.position.count()));
        position_->setEnabled(status.state != PlayState::Stopped);
    }
}

void MainWindow::Refresh() {
    const PlayerStatus status = player_.Status();
    // A new playlist version resets the whole model and also takes the current info version,
    // because the reset already shows the latest names.
    if (status.playlistVersion != shownVersion_) {
        RebuildPlaylist();
        shownVersion_ = status.playlistVersion;
        shownInfoVersion_ = status.infoVersion;
    } else if (status.infoVersion != shownInfoVersion_) {
        // Names that arrived: the visible rows are drawn again.
        const QWidget* view = playlist_->viewport();
        // Only the rows from the top to the bottom of the viewport are redrawn. When the viewport
        // reaches past the last row, indexAt gives an invalid index, whose row is -1, and
        // NamesChanged receives that as is.
        playlistModel_->NamesChanged(playlist_->indexAt(QPoint(0, 0)).row(),
                                     playlist_->indexAt(QPoint(0, view->height() - 1)).row());
        shownTotal_ = player_.TotalLength();
        shownInfoVersion_ = status.infoVersion;
        ShowSummary();
    }

    // The playing row is marked, or the list's current index when nothing plays. For example, a
    // playingIndex of -1 with an index of 3 marks row 3.
    const int marked = status.playingIndex >= 0 ? status.playingIndex : status.index;
    if (marked != shownPlaying_) {
        playlistModel_->SetMarked(marked);
        // The mark is read back from the model, so the view selects and scrolls only when the
        // model holds a row.
        if (playlistModel_->Marked() >= 0) {
            const QModelIndex row = playlistModel_->index(marked, 0);
            playlist_->setCurrentIndex(row);
            playlist_->scrollTo(row);
        }
        shownPlaying_ = marked;
    }

    if (status.count == 0) {
        title_->setText(QStringLiteral("Nichts in der Wiedergabeliste"));
        artist_->setText(QStringLiteral("Dateien oder Ordner hierher ziehen"));
    } else {
        title_->setText(Text(status.title));
        artist_->setText(status.artist.empty() ? QStringLiteral(" ") : Text(status.artist));
    }
    format_->setText(FormatLine(status));
    ShowTime(status);
    if (!volume_->isSliderDown()) {
        const QSignalBlocker block(volume_);
        volume_->setValue(status.volume);
    }
    {
        const QSignalBlocker blockShuffle(shuffle_);
        const QSignalBlocker blockRepeat(repeat_);
        shuffle_->setChecked(status.shuffle);
        repeat_->setChecked(status.repeat);
    }
}

}  // namespace zorva
