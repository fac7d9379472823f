// The controls of the main window at their designed places, with their design texts, hints, fonts and
// anchors. Texts may later be replaced by a language file.

#include "app_shell/Unit1.h"
#include "app_shell/alert_strip.h"
#include "app_shell/competitor_panel.h"
#include "app_shell/font_when_shown.h"
#include "app_shell/list_status.h"
#include "app_shell/log_files.h"
#include "app_shell/port_list.h"
#include "app_shell/sheet_grid.h"
#include "platform/anchors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using vireth::Anchor;
using vireth::Anchors;
using vireth::SetAnchors;

namespace {

// Gives a control its object name and its place and hands it back with its own type, so creation,
// naming and assignment fit in one expression. The place counts from the parent the control was
// constructed with: ZIVCB at 8, 24 is 8 right of and 24 below the corner of ZIVGB, not of the
// page.
template <typename W> W *Place(W *w, const char *name, int left, int top, int width, int height) {
    w->setObjectName(QLatin1String(name));
    w->setGeometry(left, top, width, height);
    return w;
}

// L picks the label class, such as ElidingLabel for long names; it must derive from QLabel and
// take a caption and a parent. The result is a plain QLabel pointer whichever class was made.
template <typename L = QLabel>
QLabel *MakeLabel(QWidget *parent, const char *name, int left, int top, int width, int height,
                  const QString &caption, const QString &hint, bool rightAligned = false) {
    auto *l = Place(new L(caption, parent), name, left, top, width, height);
    l->setToolTip(hint);
    // Top alignment starts the text at the label's upper edge, so labels with the same top begin
    // at the same height even where their heights differ, as with 20 and 23 in the first row of
    // the panel.
    l->setAlignment((rightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
    return l;
}

// The size is in points and so grows with the screen's resolution, while the places are in pixels.
// At 96 dpi, 12 points are 16 pixels and go into labels 20 high, and 16 points are about 21 pixels
// and go into labels 23 high.
QFont PanelFont(const char *family, int points) {
    QFont f(QLatin1String(family), points, QFont::Bold);
    // Where the designed face is not installed, stay with a face of the same kind.
    f.setStyleHint(QLatin1String(family) == QLatin1String("Courier New") ? QFont::Monospace
                                                                         : QFont::SansSerif);
    return f;
}

// Shared by the bottom rows of the main page. Top is left out on purpose: with Top and Bottom
// together a button would be stretched instead of moving with the lower edge.
const Anchors LeftBottom = Anchors(Anchor::Left) | Anchor::Bottom;
const Anchors RightBottom = Anchors(Anchor::Right) | Anchor::Bottom;
const Anchors LeftTopRight = Anchors(Anchor::Left) | Anchor::Top | Anchor::Right;
const Anchors NotAnchored = Anchors();

} // namespace

// Builds the whole tree of controls and fills the form's member pointers; call it once per form,
// as a second call would make a second set and overwrite the pointers to the first. Order counts:
// a parent comes before its children, Data before the grid that shows it, and a group of controls
// before the loop that anchors or disables it.
void TForm1::CreateControls() {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(DesignCaption);
    setToolTip(QStringLiteral("Torvalo Vireth Program for Ostrevi and Concour Data"));
    resize(DesignClientWidth, DesignClientHeight);
    // The places were designed for an 8-point face; the platform's own face at that size keeps the
    // captions inside their designed room.
    QFont base = font();
    base.setPointSize(8);
    // Child widgets inherit this font. It has to be set before the empty sheet is made, because
    // the sheet's default font is read from MainSheet further down.
    setFont(base);

    auto *layout = new QVBoxLayout(this);
    // Without margins the tab widget, the only item in the layout, covers the whole client area.
    layout->setContentsMargins(0, 0, 0, 0);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setToolTip(QStringLiteral("Switch between settings and main control"));
    layout->addWidget(PageControl1);

    // ---- Main page
    MainSheet = new QWidget;
    MainSheet->setObjectName(QStringLiteral("MainSheet"));
    MainSheet->setToolTip(QStringLiteral("Main Control"));
    // The places below are meant for a page of exactly this size. The tab widget may resize the
    // page later, so the same size is named again when the anchor layout is installed.
    MainSheet->resize(DesignPageWidth, DesignPageHeight);
    // The page was made without a parent; adding the tab hands it to the tab widget, which then
    // owns it. From here on it also inherits the form's font.
    PageControl1->addTab(MainSheet, QStringLiteral("Main"));

    CompInfoGB = Place(new QGroupBox(QStringLiteral("Current Competitor Info"), MainSheet), "CompInfoGB", 0,
                       8, 812, 81);
    CompInfoGB->setToolTip(QStringLiteral("Shows current competitor Info"));
    SetAnchors(CompInfoGB, LeftTopRight);
    CompInfoGB->setAutoFillBackground(true);

    // The right-aligned captions of the left half share one right edge: 16 + 113, 81 + 48 and 35 +
    // 94 all give 129. The values start at 136, which leaves a gap of 7. Keep left plus width at
    // 129 when changing one of them.
    StNrL = MakeLabel(CompInfoGB, "StNrL", 16, 16, 113, 20, QStringLiteral("Start Number:"),
                      QStringLiteral("Shows Start number of current competitor"), true);
    StartNumberL = MakeLabel(CompInfoGB, "StartNumberL", 136, 16, 39, 23, QStringLiteral("???"),
                             QStringLiteral("Shows Start number of current competitor"));
    RgL = MakeLabel(CompInfoGB, "RgL", 81, 36, 48, 20, QStringLiteral("Rank:"),
                    QStringLiteral("Shows Rank of current Competitor"), true);
    RankL = MakeLabel(CompInfoGB, "RankL", 136, 36, 39, 23, QStringLiteral("??."),
                      QStringLiteral("Shows Rank of current Competitor"));
    CompL = MakeLabel(CompInfoGB, "CompL", 35, 56, 94, 20, QStringLiteral("Competitor:"),
                      QStringLiteral("Shows Name of current Competitor"), true);
    // Names too long for the panel end in an ellipsis.
    CompetitorL = MakeLabel<vireth::ElidingLabel>(CompInfoGB, "CompetitorL", 136, 56, 224, 20,
                                                  QStringLiteral("No Competitor name loaded"),
                                                  QStringLiteral("Shows Name of current Competitor"));
    SnL = MakeLabel(CompInfoGB, "SnL", 473, 16, 44, 20, QStringLiteral("Time:"),
                    QStringLiteral("Shows Time of current competitor"), true);
    TimeL = MakeLabel(CompInfoGB, "TimeL", 539, 16, 78, 23, QStringLiteral("???,??"),
                      QStringLiteral("Shows Time of current competitor"));
    PtL = MakeLabel(CompInfoGB, "PtL", 460, 36, 56, 20, QStringLiteral("Points:"),
                    QStringLiteral("Shows Points of current Competitor"), true);
    PointsL = MakeLabel(CompInfoGB, "PointsL", 537, 36, 65, 23, QStringLiteral("??,??"),
                        QStringLiteral("Shows Points of current Competitor"));
    HL = MakeLabel(CompInfoGB, "HL", 462, 56, 54, 20, QStringLiteral("Horse:"),
                   QStringLiteral("Shows Name of current Horse"), true);
    HorseL = MakeLabel<vireth::ElidingLabel>(CompInfoGB, "HorseL", 550, 56, 184, 20,
                                             QStringLiteral("No Horse name loaded"),
                                             QStringLiteral("Shows Name of current Horse"));
    // The right half gets an explicit empty anchor set; the labels of the left half are not given
    // anchors here and keep what they have by default.
    for (QLabel *l : {SnL, TimeL, PtL, PointsL, HL, HorseL})
        SetAnchors(l, NotAnchored);
    for (QLabel *l : {StNrL, RgL, CompL, SnL, PtL, HL, CompetitorL, HorseL})
        l->setFont(PanelFont("MS Sans Serif", 12));
    // A fixed-width face gives every digit the same room, so a value does not shift sideways as
    // its digits change.
    for (QLabel *l : {StartNumberL, RankL, TimeL, PointsL})
        l->setFont(PanelFont("Courier New", 16));
    // Receives the form rather than single labels, so it comes after the panel's labels have been
    // created and given their fonts and anchors.
    vireth::InstallPanelLayout(*this);

    Data = new TF1Book(this);
    Data->setObjectName(QStringLiteral("Data"));
    // The empty sheet has the page's font from the start (the start-up sets it again), so the grid is
    // laid out for it once rather than built for another font and laid out anew.
    Data->SetDefaultFontName(MainSheet->font().family());
    // The font size is set in points above, so pointSize gives a real size here; for a font set in
    // pixels Qt would return -1.
    Data->SetDefaultFontSize(MainSheet->font().pointSize());
    // The grid gets the object name "Data" as well, the same as the book it shows. A search by
    // that name has to give the type to tell the two apart.
    DataView = Place(vireth::CreateSheetGrid(Data, MainSheet), "Data", 0, 90, 624, 289);
    DataView->setToolTip(QStringLiteral("Load an Ostrevi or Concour Data Excel sheet"));
    Alerts = new vireth::AlertStrip(MainSheet);

    OpenFile = Place(new QPushButton(QStringLiteral("Open File"), MainSheet), "OpenFile", 0, 550, 89, 25);
    OpenFile->setToolTip(QStringLiteral("Open Data file"));
    SaveFile = Place(new QPushButton(QStringLiteral("Save File"), MainSheet), "SaveFile", 104, 550, 91, 25);
    SaveFile->setToolTip(QStringLiteral("Save the file manual"));
    SaveAutomatic =
        Place(new QCheckBox(QStringLiteral("Save Automatic"), MainSheet), "SaveAutomatic", 200, 558, 129, 17);
    SaveAutomatic->setChecked(true);
    SaveAutomatic->setToolTip(QStringLiteral("Saves Data automatically on finish time received"));
    // Made after SaveAutomatic because later siblings lie on top: the check box reaches to 200 +
    // 129 = 329, while this button starts at 302 and must stay uncovered.
    SortDataB = Place(new QPushButton(QStringLiteral("Sort Data"), MainSheet), "SortDataB", 302, 550, 75, 25);
    SortDataB->setToolTip(QStringLiteral("Sort Data by points and by time"));
    AutoSortCB =
        Place(new QCheckBox(QStringLiteral("Sort Automatic"), MainSheet), "AutoSortCB", 392, 555, 97, 17);
    AutoSortCB->setToolTip(QStringLiteral("Check this to sort data automatically"));
    State = Place(new QComboBox(MainSheet), "State", 515, 550, 81, 21);
    // Adding entries to an empty combo box selects the first one, so the state starts as "OK"
    // without a call to setCurrentIndex.
    State->addItems({QStringLiteral("OK"), QStringLiteral("Disqual."), QStringLiteral("DISQ"),
                     QStringLiteral("DNF"), QStringLiteral("DNS")});
    State->setToolTip(QStringLiteral("Choose a State for this competitor"));
    ApplyState =
        Place(new QPushButton(QStringLiteral("Apply State"), MainSheet), "ApplyState", 603, 550, 81, 25);
    ApplyState->setToolTip(QStringLiteral("Save State"));
    AppStateAtFinish = Place(new QCheckBox(QStringLiteral("App. state at finish"), MainSheet),
                             "AppStateAtFinish", 691, 558, 121, 17);
    AppStateAtFinish->setChecked(true);
    AppStateAtFinish->setToolTip(QStringLiteral("Saves the current State automatic at finish time"));
    // The results for everyone else, in a row of their own above the list's buttons (the sheet leaves
    // room for it); captions are set in the language in force by TranslatePublishingControls.
    PrintResults = Place(new QPushButton(MainSheet), "PrintResults", 0, 518, 89, 25);
    // The row repeats the left edges of the row below it, 0, 104, 200 and 302. Its buttons end at
    // 518 + 25 = 543, 7 above the buttons at 550.
    SavePdf = Place(new QPushButton(MainSheet), "SavePdf", 104, 518, 91, 25);
    PdfAutomatic = Place(new QCheckBox(MainSheet), "PdfAutomatic", 200, 522, 129, 17);
    ArenaScreenB = Place(new QPushButton(MainSheet), "ArenaScreen", 302, 518, 91, 25);
    // These four controls were made without captions and get them here, so the call has to follow
    // the creation of the last one.
    TranslatePublishingControls();
    // The casts are needed because a braced list in a range-for must have elements of one type;
    // pointers to different widget classes would not compile.
    for (QWidget *w : {static_cast<QWidget *>(OpenFile), static_cast<QWidget *>(SaveFile),
                       static_cast<QWidget *>(SaveAutomatic), static_cast<QWidget *>(SortDataB),
                       static_cast<QWidget *>(AutoSortCB), static_cast<QWidget *>(PrintResults),
                       static_cast<QWidget *>(SavePdf), static_cast<QWidget *>(PdfAutomatic),
                       static_cast<QWidget *>(ArenaScreenB)})
        SetAnchors(w, LeftBottom);
    // This group belongs to the right edge: it ends at 691 + 121 = 812, the same as the competitor
    // panel above.
    for (QWidget *w : {static_cast<QWidget *>(State), static_cast<QWidget *>(ApplyState),
                       static_cast<QWidget *>(AppStateAtFinish)})
        SetAnchors(w, RightBottom);

    // ---- Settings page
    SettingsSheet = new QWidget;
    SettingsSheet->setObjectName(QStringLiteral("SettingsSheet"));
    SettingsSheet->setToolTip(QStringLiteral("Settings sheet"));
    SettingsSheet->resize(DesignPageWidth, DesignPageHeight);
    PageControl1->addTab(SettingsSheet, QStringLiteral("Settings"));

    DataSettingsGB = Place(new QGroupBox(QStringLiteral("Data Settings:"), SettingsSheet), "DataSettingsGB",
                           8, 8, 201, 401);
    DataSettingsGB->setToolTip(QStringLiteral("Choose your desired column settings"));

    PreSettings = Place(new QComboBox(DataSettingsGB), "PreSettings", 8, 24, 185, 21);
    PreSettings->addItems({QStringLiteral("Normal Course"), QStringLiteral("2nd Turn"),
                           QStringLiteral("1st Jump off"), QStringLiteral("2nd Jump off"),
                           QStringLiteral("3rd Jump off"), QStringLiteral("4th Jump off"),
                           QStringLiteral("User defined")});
    PreSettings->setCurrentIndex(0);
    PreSettings->setToolTip(QStringLiteral("Set Presettings"));

    // One line of the column settings. The first three fields are references to the form's member
    // pointers, so assigning through them in the loop sets the members themselves, even though the
    // rows are const: constness does not reach through a reference.
    struct ColumnRow {
        QLabel *&label;
        QLineEdit *&edit;
        TUpDown *&upDown;
        const char *labelName;
        const char *editName;
        const char *upDownName;
        const char *caption;
        const char *hint;
        // Column number counted from 1, used both as the text of the edit and as the position of
        // its up-down.
        int position;
        int top;
    };
    // Rows are 32 apart, from 60 to 220. The two first-phase rows go on at 300 and 332 so that the
    // check box TwoPhaseCB fits between at 264. They start with the same columns, 11 and 10, as
    // the normal time and points.
    const ColumnRow rows[] = {
        {StartNumberColL, StartNumberColE, StartNumberColUD, "StartNumberColL", "StartNumberColE",
         "StartNumberColUD", "Start number:", "Col position of Start number in Excel sheet", 1, 60},
        {HorseColL, HorseColE, HorseColUD, "HorseColL", "HorseColE", "HorseColUD",
         "Horse name:", "Col position of Horse name in Excel sheet", 2, 92},
        {RiderColL, RiderColE, RiderColUD, "RiderColL", "RiderColE", "RiderColUD",
         "Rider name:", "Col position of Rider name in Excel sheet", 3, 124},
        {TimeColL, TimeColE, TimeColUD, "TimeColL", "TimeColE", "TimeColUD",
         "Time:", "Col position of Time in Excel sheet", 11, 156},
        {PointsColL, PointsColE, PointsColUD, "PointsColL", "PointsColE", "PointsColUD",
         "Points:", "Col position of Points in Excel sheet", 10, 188},
        {StateColL, StateColE, StateColUD, "StateColL", "StateColE", "StateColUD",
         "State:", "Col position of Competitor State in Excel sheet", 12, 220},
        {TimeColP1L, TimeColP1E, TimeColP1UD, "TimeColP1L", "TimeColP1E", "TimeColP1UD",
         "Time:", "Col position of Time for first phase in Excel sheet", 11, 300},
        {PointsColP1L, PointsColP1E, PointsColP1UD, "PointsColP1L", "PointsColP1E", "PointsColP1UD",
         "Points:", "Col position of Points for first phase in Excel sheet", 10, 332},
    };
    // For the row at top 60 the label sits at 63, lowered by 3 to line up with the text in the 21
    // high edit. The edit runs from 112 to 168, exactly where the up-down begins, so the two look
    // like one control.
    for (const ColumnRow &r : rows) {
        const QString hint = QLatin1String(r.hint);
        r.label =
            MakeLabel(DataSettingsGB, r.labelName, 8, r.top + 3, 100, 17, QLatin1String(r.caption), hint);
        r.edit =
            Place(new QLineEdit(QString::number(r.position), DataSettingsGB), r.editName, 112, r.top, 56, 21);
        r.edit->setToolTip(hint);
        r.upDown = Place(new TUpDown(DataSettingsGB), r.upDownName, 168, r.top, 17, 21);
        // The range is set before the position, so SetPosition already meets the final limits of 1
        // and 100.
        r.upDown->SetMin(1);
        r.upDown->SetMax(100);
        // The text of the edit and the position below both come from r.position, so the pair
        // agrees from the start whichever of them the link follows.
        r.upDown->SetAssociate(r.edit);
        r.upDown->SetPosition(r.position);
        r.upDown->SetHint(hint);
    }
    TwoPhaseCB = Place(new QCheckBox(QStringLiteral("Two Phases jumping"), DataSettingsGB), "TwoPhaseCB", 8,
                       264, 185, 17);
    TwoPhaseCB->setToolTip(QStringLiteral("Check this for two phases jumping"));
    // Matches the unchecked TwoPhaseCB: the columns of the first phase are of use only with two
    // phases. It has to come after the loop, which is what fills these six pointers.
    for (QWidget *w : {static_cast<QWidget *>(TimeColP1L), static_cast<QWidget *>(TimeColP1E),
                       static_cast<QWidget *>(TimeColP1UD), static_cast<QWidget *>(PointsColP1L),
                       static_cast<QWidget *>(PointsColP1E), static_cast<QWidget *>(PointsColP1UD)})
        w->setEnabled(false);

    ZIVGB = Place(new QGroupBox(QStringLiteral("ZIV Interface"), SettingsSheet), "ZIVGB", 216, 8, 129, 105);
    ZIVGB->setToolTip(QStringLiteral("Choose a ZIV Interface"));
    ZIVCB = Place(new vireth::TPortComboBox(ZIVGB), "ZIVCB", 8, 24, 113, 21);
    ZIVCB->setToolTip(QStringLiteral("Choose ZIV Comport"));
    ZIVBD = Place(new QComboBox(ZIVGB), "ZIVBD", 8, 56, 113, 21);
    // The first entry becomes the current one, so the box shows 2400 until something else selects
    // a rate.
    ZIVBD->addItems(
        {QStringLiteral("2400"), QStringLiteral("4800"), QStringLiteral("9600"), QStringLiteral("19200")});
    ZIVBD->setToolTip(QStringLiteral("Choose ZIV Baud rate"));

    Language = Place(new QPushButton(QStringLiteral("Language"), SettingsSheet), "Language", 368, 16, 75, 25);
    Language->setToolTip(QStringLiteral("Choose a language file"));

    LogMemo = Place(new QPlainTextEdit(SettingsSheet), "LogMemo", 216, 120, 580, 439);
    LogMemo->setToolTip(QStringLiteral("Protocol of Actions"));
    SetAnchors(LogMemo, vireth::AllAnchors);
    ZIVMemo = Place(new QPlainTextEdit(SettingsSheet), "ZIVMemo", 9, 415, 201, 150);
    ZIVMemo->setToolTip(QStringLiteral("Protocol of ZIV Interface"));
    vireth::SetFontWhenShown(ZIVMemo, QFont(QStringLiteral("Courier New"), 8));
    // Without a right anchor this memo keeps its width and ends at 9 + 201 = 210, just short of
    // LogMemo at 216; extra width of the page goes to LogMemo.
    SetAnchors(ZIVMemo, Anchors(Anchor::Left) | Anchor::Top | Anchor::Bottom);
    for (QPlainTextEdit *memo : {LogMemo, ZIVMemo}) {
        // Each log line stays on one row, and long ones are reached with the horizontal bar. Both
        // bars are always on, so the text area does not change size as lines arrive.
        memo->setLineWrapMode(QPlainTextEdit::NoWrap);
        memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // A tail on screen; every line is in the log file. (This also turns off the undo history, which
        // would otherwise keep every appended line a second time.)
        memo->setMaximumBlockCount(vireth::MemoLineLimit);
    }

    // Indexes 0 and 1 follow the order of the addTab calls. The texts are copied, so a later
    // change of a page's hint has to be copied to its tab again.
    PageControl1->setTabToolTip(0, MainSheet->toolTip());
    PageControl1->setTabToolTip(1, SettingsSheet->toolTip());
    // The first tab added, Main, had become the current one; this brings Settings to the front
    // instead.
    PageControl1->setCurrentWidget(SettingsSheet);
    ListStatusL = new vireth::ListStatus(PageControl1);
    PageControl1->setCornerWidget(ListStatusL, Qt::TopRightCorner);
    // Only changes from now on are passed on. That is enough here, as a new ListStatus starts out
    // as not modified.
    connect(Data, &TF1Book::modifiedChanged, ListStatusL, &vireth::ListStatus::SetModified);
    // Comes after all controls of both pages are placed and anchored. The designed size is passed
    // explicitly, because the page's actual size may already differ from the one the places were
    // made for.
    for (QWidget *page : {MainSheet, SettingsSheet})
        vireth::AnchorLayout::Install(page, QSize(DesignPageWidth, DesignPageHeight));

    // ---- Non-visual components
    SaveDataDlg = new vireth::TSaveDialog(this);
    SaveDataDlg->setObjectName(QStringLiteral("SaveDataDlg"));
    SaveDataDlg->DefaultExt = QStringLiteral(".xls");
    SaveDataDlg->Filter = QStringLiteral("Excel Files|*.xls");
    OpenDataDlg = new vireth::TOpenDialog(this);
    OpenDataDlg->setObjectName(QStringLiteral("OpenDataDlg"));
    OpenDataDlg->DefaultExt = QStringLiteral(".xls");
    OpenDataDlg->Filter = QStringLiteral("Excel Files|*.xls");
    OpenLanguageDlg = new vireth::TOpenDialog(this);
    OpenLanguageDlg->setObjectName(QStringLiteral("OpenLanguageDlg"));
    // A filter is a row of pairs, caption then pattern, all separated by a bar: here two pairs,
    // with *.lng first. No default extension is set, unlike for the two Excel dialogs.
    OpenLanguageDlg->Filter = QStringLiteral("Language Files|*.lng|All Files|*.*");

    DataTimeout = new QTimer(this);
    DataTimeout->setObjectName(QStringLiteral("DataTimeout"));
    // Half a second, in milliseconds. The timer is not started here, and as a plain QTimer it
    // repeats once started until it is stopped.
    DataTimeout->setInterval(500);
}
