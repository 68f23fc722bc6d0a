// Notes pinned on the chart and the notes file beside the recording.
#include "recordings/HVHeartChart.h"
#include "foundation/HVUtilities_Keys.h"
#include "foundation/HVUtilities_Skins.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/WritableFile.h"

#include <QFile>

namespace {

// Title of the notes series; LoadComments looks a series up by this title so that a reload reuses
// the series instead of adding a second one.
const QString kNotes = QStringLiteral("Notes");

// A whole number of the notes file (any size); false when the text is not one.
bool ReadWhole(const QString &AText, qint64 &AValue) {
    bool ok = false;
    // Empty text or text that is not a whole number sets ok to false, and the file then counts as
    // unreadable.
    AValue = Trim(AText).toLongLong(&ok);
    return ok;
}

// The notes of a notes file's text; false when a position or series does not read.
bool ParseComments(const QString &AText, std::vector<TComment> &AComments) {
    // The four lists are matched by position, so the j-th text belongs with the j-th series, x and
    // y.
    const QStringList series = GetTagValues(AText, QStringLiteral("series"));
    const QStringList texts = GetTagValues(AText, QStringLiteral("text"));
    const QStringList xs = GetTagValues(AText, QStringLiteral("x"));
    const QStringList ys = GetTagValues(AText, QStringLiteral("y"));
    // On failure AComments keeps the notes read so far; LoadComments clears them again.
    AComments.clear();
    // The texts set the count, so series, x or y values beyond the last text are ignored.
    for (qsizetype j = 0; j < texts.size(); ++j) {
        qint64 s = 0, x = 0, y = 0;
        // A missing partner value or a number that does not read fails the whole file; only the
        // series value is range-checked, because it must fit an int.
        if (j >= series.size() || j >= xs.size() || j >= ys.size() || !ReadWhole(series[j], s) ||
            !ReadWhole(xs[j], x) || !ReadWhole(ys[j], y) || s < INT_MIN || s > INT_MAX)
            return false;
        // Positions are stored as whole numbers in units of 1/10000, so a stored x of 12345
        // becomes 1.2345.
        AComments.push_back(TComment{int(s), double(x) / 10000, double(y) / 10000, texts[j]});
    }
    return true;
}

} // namespace

QString THeartChart::CommentsFileName(const QString &AFileName) {
    // An empty recording name gives an empty notes name, which LoadComments treats as having no
    // notes file.
    return AFileName.isEmpty() ? QString() : ChangeFileExt(AFileName, QStringLiteral(".hvc"));
}

void THeartChart::LoadComments() {
    // With notes off, no notes series is made and the stored notes and index stay untouched.
    if (!AllowComments)
        return;
    bool found = false;
    for (int i = 0; i < SeriesCount() && !found; ++i)
        found = SeriesAt(i).Title == kNotes;
    if (!found) {
        hv::Series &notes = AddSeries(hv::SeriesType::Point, kNotes);
        // The same colour SelectComment gives a note that is not selected.
        notes.Color = ColorFromBGR(0x00FFFF);
        notes.VertAxis = hv::VertAxisKind::Left;
        if (hv::Series *heart = QuantitySeries(qHeart))
            notes.VertAxis = heart->VertAxis;   // the notes stand on the heart-rate curve
        notes.Pointer = hv::PointerStyle::Rectangle;
        notes.PointerSize = 3;
        notes.PointerPenColor = Qt::black;
        notes.Marks.Visible = true;
        notes.Marks.Transparent = true;
        notes.Marks.Style = hv::MarkStyle::Label;
        notes.Marks.ArrowLength = -7;
        notes.Marks.TextColor = Qt::black;
        notes.ShowInLegend = false;
        // Always true at this point, because of the early return above.
        notes.Active = AllowComments;
        BottomAxis().PointLabels = false;   // the notes' texts are no time labels
    } else {
        SeriesAt(SeriesCount() - 1).Clear();
    }
    // The last series is taken as the notes series, both after AddSeries and when the series
    // already existed.
    FCommentSeriesIndex = SeriesCount() - 1;
    FCommentIndex = -1;
    FComments.clear();
    // Reset before the file is read, so a missing file leaves an empty, readable list.
    FCommentsUnreadable = false;
    const QString file = CommentsFileName(FFileName);
    if (file.isEmpty() || !QFile::exists(file))
        return;
    QString text;
    if (!ReadTextFile(file, text) || !ParseComments(text, FComments)) {
        // Shown without notes; the file stays as it is until a note is saved.
        FComments.clear();
        // This flag makes the next SaveComments keep a .bak copy before overwriting the file.
        FCommentsUnreadable = true;
        return;
    }
    hv::Series &notes = SeriesAt(FCommentSeriesIndex);
    // Stored X values are relative to the session start, so the real-time view shifts them by the
    // session's start time; AddComment subtracts the same offset.
    const double offset = FShowRealTime ? TimeOf(SessionDateTime) : 0;
    for (const TComment &c : FComments)
        notes.AddXY(c.X + offset, c.Y, c.Comment);
    Invalidate();
}

void THeartChart::SaveComments() {
    if (!AllowComments || FFileName.isEmpty())
        return;
    const QString file = CommentsFileName(FFileName);
    // A notes file that did not read is kept beside the new one.
    if (FCommentsUnreadable && QFile::exists(file)) {
        const QString kept = file + QStringLiteral(".bak");
        // An existing backup is never replaced, so it keeps the first unreadable file.
        if (!QFile::exists(kept))
            QFile::copy(file, kept);
        // Cleared so that only the first save after a failed load makes a copy.
        FCommentsUnreadable = false;
    }
    // The same tags that ParseComments reads.
    QStringList lines{QStringLiteral("<comments>")};
    for (const TComment &c : FComments)
        lines << QStringLiteral("<comment><series>%1</series><x>%2</x><y>%3</y><text>%4</text></comment>")
                     .arg(c.Series)
                     .arg(Round(c.X * 10000))
                     .arg(Round(c.Y * 10000))
                     .arg(c.Comment);
    lines << QStringLiteral("</comments>");
    // The notes stay on the chart: a later change writes them all again.
    if (QString why; !WriteTextLines(file, lines, &why))
        MessageDlg(QStringLiteral("The notes of this exercise could not be saved.") +
                       (why.isEmpty() ? QString() : QStringLiteral("\r\n\r\n") + hv::CannotBeWrittenText(file, why)),
                   mtError, mbOK);
}

void THeartChart::AddComment() {
    QString text;
    // A cancelled dialog or a blank note adds nothing.
    if (!InputQuery(QStringLiteral("Add Note"), QStringLiteral("Enter note"), text) || Trim(text).isEmpty())
        return;
    hv::Series *heart = QuantitySeries(qHeart);
    ChartRect();   // the axes' pixel mapping of the present size
    // The click is mapped through the heart-rate series' axes so the note sits on that curve; the
    // bottom and left axes are the fallback.
    const hv::Axis *horizontal = heart ? HorizAxisOf(*heart) : &BottomAxis();
    const hv::Axis *vertical = heart ? VertAxisOf(*heart) : &LeftAxis();
    if (!horizontal)
        horizontal = &BottomAxis();
    if (!vertical)
        vertical = &LeftAxis();
    const double x = horizontal->CalcPosPoint(FClickPoint.x());
    const double y = vertical->CalcPosPoint(FClickPoint.y());
    // The series field is always 0 here, and X is stored relative to the session start when the
    // real-time view is on.
    FComments.push_back(TComment{0, FShowRealTime ? x - TimeOf(SessionDateTime) : x, y, text});
    // Bounds guard: LoadComments may have returned before it set the notes series index.
    if (FCommentSeriesIndex >= 0 && FCommentSeriesIndex < SeriesCount())
        SeriesAt(FCommentSeriesIndex).AddXY(x, y, text);
    // Every change rewrites the whole notes file at once.
    SaveComments();
    Invalidate();
}

void THeartChart::EditComment() {
    if (FCommentIndex < 0 || size_t(FCommentIndex) >= FComments.size())
        return;
    const QString old = FComments[size_t(FCommentIndex)].Comment;
    QString text = old;
    if (!InputQuery(QStringLiteral("Edit Note"), QStringLiteral("Enter new note"), text) || text == old ||
        Trim(text).isEmpty())
        return;
    // A chart point index matches an FComments index, because both are filled in the same order by
    // LoadComments and AddComment.
    if (FCommentSeriesIndex >= 0 && FCommentSeriesIndex < SeriesCount() &&
        FCommentIndex < SeriesAt(FCommentSeriesIndex).Count())
        SeriesAt(FCommentSeriesIndex).SetLabel(FCommentIndex, text);
    FComments[size_t(FCommentIndex)].Comment = text;
    SaveComments();
    Invalidate();
}

void THeartChart::RemoveComment() {
    if (FCommentIndex < 0 || size_t(FCommentIndex) >= FComments.size())
        return;
    if (MessageDlg(Format("Remove \"%s\"?", {FComments[size_t(FCommentIndex)].Comment}), mtConfirmation,
                   mbYes | mbNo) != mrYes)
        return;
    if (FCommentSeriesIndex >= 0 && FCommentSeriesIndex < SeriesCount() &&
        FCommentIndex < SeriesAt(FCommentSeriesIndex).Count())
        SeriesAt(FCommentSeriesIndex).Delete(FCommentIndex);
    FComments.erase(FComments.begin() + FCommentIndex);
    // Indices shift after an erase, so the selection is cleared and the remaining points are
    // recoloured.
    SelectComment(-1);
    SaveComments();
}

void THeartChart::SelectComment(int AIndex) {
    // Any index outside FComments means no selection.
    FCommentIndex = AIndex >= 0 && size_t(AIndex) < FComments.size() ? AIndex : -1;
    if (FCommentSeriesIndex < 0 || FCommentSeriesIndex >= SeriesCount())
        return;
    hv::Series &notes = SeriesAt(FCommentSeriesIndex);
    for (int i = 0; i < notes.Count(); ++i)
        notes.SetPointColor(i, ColorFromBGR(i == FCommentIndex ? 0x0000FF : 0x00FFFF));
    Invalidate();
}

void THeartChart::ClickSeries(hv::Series &ASeries, int AValueIndex, Qt::MouseButton, Qt::KeyboardModifiers, int,
                              int) {
    // Series are compared by address; a click on any other series clears the selection.
    const bool onNotes = FCommentSeriesIndex >= 0 && FCommentSeriesIndex < SeriesCount() &&
                         &SeriesAt(FCommentSeriesIndex) == &ASeries;
    SelectComment(onNotes ? AValueIndex : -1);
}
