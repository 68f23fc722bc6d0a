// Editing the calendar: copying and moving exercises, the day and week information,
// and deleting the exercises of the selection.
#include "planner/Frame_Planner.h"
#include "planner/PlannerGrid.h"
#include "planner/PlannerModule.h"
#include "foundation/HVUtilities.h"
#include "platform/ui/MessageService.h"

#include <QApplication>
#include <QProgressBar>
#include <cmath>

namespace {

// The frame takes no input and shows the wait cursor until the operation ends, however
// it ends; the grid is not drawn meanwhile.
class TBusy {
public:
    // Saves the frame's enabled state and the grid's update state before turning both off, so the
    // destructor puts back what was there rather than forcing them on; a TBusy made while the
    // frame is already disabled leaves it disabled.
    explicit TBusy(TframePlanner *AFrame, QWidget *AGrid)
        : FFrame(AFrame), FGrid(AGrid), FEnabled(AFrame->isEnabled()), FUpdates(AGrid->updatesEnabled()) {
        FFrame->setEnabled(false);
        FGrid->setUpdatesEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    // Undoes the constructor in reverse order: cursor first, then grid drawing, then input.
    ~TBusy() {
        QApplication::restoreOverrideCursor();
        FGrid->setUpdatesEnabled(FUpdates);
        FFrame->setEnabled(FEnabled);
    }
    TBusy(const TBusy &) = delete;
    TBusy &operator=(const TBusy &) = delete;

private:
    TframePlanner *FFrame;
    QWidget *FGrid;
    bool FEnabled, FUpdates;
};

// The two key fields that LocateDay and LocateWeek match, in the same order as their value lists:
// the athlete's name, then the day or week code.
const QString kAthleteDate = QStringLiteral("athlete;date");

// Decides how CopyExercises blanks a recorded field: types listed here get 0, and any other type
// gets an empty string; dates, times and booleans count as numeric, so they are set to 0 as well.
bool IsNumeric(hv::FieldType AType) {
    switch (AType) {
    case hv::FieldType::Integer:
    case hv::FieldType::LargeInt:
    case hv::FieldType::Float:
    case hv::FieldType::DateTime:
    case hv::FieldType::Date:
    case hv::FieldType::Time:
    case hv::FieldType::Boolean:
        return true;
    default:
        return false;
    }
}

// The measurements of an athlete's day, the cursor on the first.
void LimitMeasurements(hv::DataSet *AMeasurements, const QString &AAthlete, TDateTime ADay) {
    // Matches the athlete's name exactly and the Date range from ADay to ADay + 1, so a caller
    // that passes the day without its time gets that day's rows.
    AMeasurements->SetFilter(ExactFilter(QStringLiteral("Name"), AAthlete) + QStringLiteral(" AND ") +
                             PlannerDayRangeFilter(QStringLiteral("Date"), ADay, ADay + 1));
    AMeasurements->SetFiltered(true);
    AMeasurements->First();
}

// AWhat ends the sentence, as in "Please select a specific athlete before applying Day Styles".
void InformSelectAthlete(const QString &AWhat) {
    MessageDlg(QStringLiteral("Please select a specific athlete before ") + AWhat, mtInformation, mbOK);
}

} // namespace

// Returns false without searching when the days table is closed; on true, cdsDays' cursor stands
// on the athlete's row for that day, which callers then read, edit or delete.
bool TframePlanner::LocateDay(const QString &AAthlete, TDateTime ADate) {
    return cdsDays->Active() && cdsDays->Locate(kAthleteDate, QVariantList{AAthlete, PlannerDayCode(ADate)});
}

// Same as LocateDay, but the second key is PlannerWeekCode, so any date of a week finds that
// week's row.
bool TframePlanner::LocateWeek(const QString &AAthlete, TDateTime ADate) {
    return cdsWeeks->Active() && cdsWeeks->Locate(kAthleteDate, QVariantList{AAthlete, PlannerWeekCode(ADate)});
}

// Updates the week row if one exists, else adds it. AChanges names only the fields to overwrite on
// an existing row; ANew gives the new row's values after athlete and week code, which every caller
// here lists as notes, style, week number, target. For example, SetPeriodStyle changes only the
// style of an existing row but gives a new row empty notes, week number 0 and target 0.0.
void TframePlanner::WriteWeekRow(const QString &AAthlete, TDateTime ADate,
                                 const QList<QPair<QString, QVariant>> &AChanges, const QVariantList &ANew) {
    if (LocateWeek(AAthlete, ADate)) {
        cdsWeeks->Edit();
        for (const auto &change : AChanges)
            cdsWeeks->FieldByName(change.first)->SetValue(change.second);
        cdsWeeks->Post();
    } else {
        cdsWeeks->AppendRecord(QVariantList{AAthlete, PlannerWeekCode(ADate)} + ANew);
    }
}

// Starts at the Monday of the selection's first week and steps 7 days while not past the end. A
// selection from a Wednesday to the following Tuesday yields two Mondays: the one before the
// Wednesday and the one before the Tuesday.
QList<TDateTime> TframePlanner::SelectedWeeks() const {
    QList<TDateTime> mondays;
    const TDateTime end = SelectedEndDate();
    for (TDateTime monday = StartOfTheWeek(SelectedStartDate()); monday <= end; monday += 7)
        mondays << monday;
    return mondays;
}

// ---- copying and moving exercises ------------------------------------------------------------------

void TframePlanner::MoveExercises(TDragMoveType AMoveType, TDragMovePeriod AMovePeriod, TDateTime ASourceDate,
                                  TDateTime ADropDate, const QString &AKey) {
    // Week moves return here without changes, as do calls when the exercise table is missing or
    // closed.
    if (AMovePeriod == dmpWeek || !FDataSet || !FDataSet->Active())
        return;
    const TDateTime source = DateOf(ASourceDate), drop = DateOf(ADropDate);
    // Dropping a whole day on itself changes nothing; a single exercise is still processed with a
    // shift of 0.
    if (AMovePeriod == dmpDay && source == drop)
        return;
    QString selection;
    // One exercise is picked by its key, which must parse as a whole number, otherwise nothing
    // moves; the calendar's active filter is added so that an exercise the calendar hides is not
    // picked.
    if (AMovePeriod == dmpExercise) {
        bool ok = false;
        const qlonglong key = Trim(AKey).toLongLong(&ok);
        if (!ok)
            return;
        selection = QStringLiteral("Key = ") + QString::number(key);
        if (FFilterActive && !FFilterText.isEmpty())
            selection += QStringLiteral(" AND (") + FFilterText + QLatin1Char(')');
    } else {
        // A whole day is every exercise of the source day, from its start up to the next day's
        // start.
        selection = ExerciseFilter(source, source + 1);
    }
    // DateOf removed the times, so the shift is whole days: dropping onto the day five days later
    // gives 5, onto one three days earlier gives -3. Times of day are kept when it is added.
    const int shift = int(std::trunc(drop - source));

    // Held to the end of the method, covering both the copy and the move.
    TBusy busy(this, grdPlanner);
    // The selected rows, in date order, through a cursor of our own.
    hv::DataSet selected;
    // A cloned cursor, so the filter and index set here do not change the frame's own view of
    // FDataSet. All bookmarks are gathered before any edit, because changing DateTime or key can
    // move rows within this DateTime-ordered, filtered cursor.
    selected.CloneCursor(*FDataSet, true);
    selected.SetFilter(selection);
    selected.SetFiltered(true);
    selected.SetIndexFieldNames(QStringLiteral("DateTime"));
    QList<hv::Bookmark> rows;
    for (int i = 0; i < selected.RecordCount(); ++i)
        rows << selected.BookmarkAt(i);

    // Edits go through a second cursor, so posting changes does not disturb the list of rows being
    // walked.
    hv::DataSet cursor;
    cursor.CloneCursor(*FDataSet, true);
    if (AMoveType == dmtCopy) {
        CopyExercises(rows, cursor, shift);
        return;
    }
    // New keys must be unique in the master table when there is one, otherwise in the exercise
    // table itself.
    hv::DataSet *keys = FMasterDataSet ? FMasterDataSet.data() : FDataSet.data();
    hv::Field *keyField = keys->FieldByName(QStringLiteral("key"));
    hv::Field *dateTime = cursor.FieldByName(QStringLiteral("DateTime"));
    hv::Field *key = cursor.FieldByName(QStringLiteral("key"));
    // For each row: the date moves by the shift, a new key is drawn for the moved date, the row is
    // posted, and only then are its detail rows moved from the old key to the new one.
    for (hv::Bookmark row : rows) {
        cursor.GotoBookmark(row);
        const qint64 oldKey = key->AsLargeInt();
        const TDateTime moved = dateTime->AsDateTime() + shift;
        const qint64 newKey = NewUniqueKey(keys, keyField, moved);
        cursor.Edit();
        dateTime->SetAsDateTime(moved);
        key->SetAsLargeInt(newKey);
        cursor.Post();
        MoveDetailRows(FDetailDataSet, oldKey, newKey);
        // Under its new key it is the exercise it was, with its sets, until the tables are saved.
        cursor.NoteReplacedKey(newKey, oldKey);
        if (FDetailDataSet)
            FDetailDataSet->NoteReplacedKey(newKey, oldKey);
    }
}

// Fields are kept by index in fields, so Values[n] of a copy belongs to the field at fields[n];
// calculated fields are left out because they are not written.
void TframePlanner::CopyExercises(const QList<hv::Bookmark> &ARows, hv::DataSet &ACursor, int AShift) {
    // Every row is read before the first copy is added.
    struct TCopy {
        std::vector<QVariant> Values;
        qint64 Key = 0;
        bool Recorded = false;
    };
    std::vector<int> fields;
    for (int i = 0; i < ACursor.FieldCount(); ++i)
        if (!ACursor.Fields(i)->IsCalculated())
            fields.push_back(i);
    hv::Field *key = ACursor.FieldByName(QStringLiteral("key"));
    hv::Field *dateTime = ACursor.FieldByName(QStringLiteral("DateTime"));
    // FindField allows a table without a heartfile column; then heartFile is null and no copy
    // counts as recorded.
    hv::Field *heartFile = ACursor.FindField(QStringLiteral("heartfile"));
    std::vector<TCopy> copies;
    for (hv::Bookmark row : ARows) {
        ACursor.GotoBookmark(row);
        TCopy copy;
        for (int i : fields)
            copy.Values.push_back(ACursor.Fields(i)->Value());
        copy.Key = key->AsLargeInt();
        // A copy counts as recorded when its original names a heart file; its recorded values are
        // then cleared rather than copied.
        copy.Recorded = heartFile && !Trim(heartFile->AsString()).isEmpty();
        copies.push_back(std::move(copy));
    }

    hv::DataSet *keys = FMasterDataSet ? FMasterDataSet.data() : FDataSet.data();
    hv::Field *keyField = keys->FieldByName(QStringLiteral("key"));
    // Each copy is appended with its values written first, then its DateTime, already copied from
    // the original, is shifted, and a key is drawn for the shifted date before posting; its detail
    // rows are then copied under the new key.
    for (const TCopy &copy : copies) {
        ACursor.Append();
        try {
            for (size_t n = 0; n < fields.size(); ++n) {
                hv::Field *f = ACursor.Fields(fields[n]);
                if (f == heartFile)
                    f->SetAsString(QString());
                else if (copy.Recorded && PlannerIsRecordedField(f->FieldName()))
                    IsNumeric(f->DataType()) ? f->SetValue(0) : f->SetAsString(QString());
                else
                    f->SetValue(copy.Values[n]);
            }
            const TDateTime moved = dateTime->AsDateTime() + AShift;
            dateTime->SetAsDateTime(moved);
            // The copies made so far are in the table, so each key differs from theirs too.
            const qint64 newKey = NewUniqueKey(keys, keyField, moved);
            key->SetAsLargeInt(newKey);
            ACursor.Post();
            CopyDetailRows(FDetailDataSet, copy.Key, newKey);
        } catch (...) {
            // On any failure the unposted append is cancelled and the error passed on; copies
            // posted before it stay in the table.
            if (ACursor.State() != hv::DataSetState::Browse)
                ACursor.Cancel();
            throw;
        }
    }
}

// ---- day information ---------------------------------------------------------------------------------

void TframePlanner::SetDayStyle(const QString &AAthlete, const QString &ADescription, int AStyleIndex) {
    // With no athlete, the user is told to choose one and nothing changes.
    if (AAthlete.isEmpty()) {
        InformSelectAthlete(QStringLiteral("applying Day Styles"));
        return;
    }
    if (!cdsDays->Active())
        return;
    {
        TBusy busy(this, grdPlanner);
        const TDateTime first = DateOf(SelectedStartDate());
        // Counts the selected days inclusively: a selection from Monday to Wednesday gives 2 + 1 =
        // 3 passes.
        const int64_t days = DaysBetween(SelectedStartDate(), SelectedEndDate()) + 1;
        for (int64_t i = 0; i < days; ++i) {
            const TDateTime day = first + double(i);
            if (LocateDay(AAthlete, day)) {
                // Style 0 removes the style: a row without notes is deleted, a row with notes
                // keeps them and gets style 0 and the given description. A missing row with style
                // 0 gets no row at all.
                if (AStyleIndex == 0 && Trim(cdsDays->FieldByName(QStringLiteral("notes"))->AsString()).isEmpty()) {
                    cdsDays->Delete();
                } else {
                    cdsDays->Edit();
                    cdsDays->FieldByName(QStringLiteral("style"))->SetAsInteger(AStyleIndex);
                    cdsDays->FieldByName(QStringLiteral("description"))->SetAsString(ADescription);
                    cdsDays->Post();
                }
            } else if (AStyleIndex > 0) {
                // A new day row holds athlete, day code, empty notes, the style and the
                // description.
                cdsDays->AppendRecord({AAthlete, PlannerDayCode(day), QString(), AStyleIndex, ADescription});
            }
        }
    }
    // Runs after the busy block has closed, so the grid draws again before it reloads.
    ReloadData();
}

// The notes field carries only the marker, "*" when set and empty when not, and is overwritten
// either way; a missing day gets a new row with style 0 and no description. AUpdate false leaves
// the reload to the caller.
void TframePlanner::SetDayIndicator(const QString &AAthlete, TDateTime ADate, bool AFlag, bool AUpdate) {
    if (!cdsDays->Active())
        return;
    const QString marker = AFlag ? QStringLiteral("*") : QString();
    if (LocateDay(AAthlete, ADate)) {
        cdsDays->Edit();
        cdsDays->FieldByName(QStringLiteral("notes"))->SetAsString(marker);
        cdsDays->Post();
    } else {
        cdsDays->AppendRecord({AAthlete, PlannerDayCode(ADate), marker, 0, QString()});
    }
    if (AUpdate)
        ReloadData();
}

// AStyleIndex is written only when the day has a row; the description is returned only for a style
// above 0.
QString TframePlanner::GetDayDescription(const QString &AAthlete, TDateTime ADate, int &AStyleIndex) {
    if (!LocateDay(AAthlete, ADate))
        return QString();
    AStyleIndex = cdsDays->FieldByName(QStringLiteral("style"))->AsInteger();
    return AStyleIndex > 0 ? cdsDays->FieldByName(QStringLiteral("description"))->AsString() : QString();
}

void TframePlanner::SetDayNote(const QString &AAthlete, TDateTime ADate, const QString &ANote) {
    // A blank note returns at once, so an existing note is never cleared through this method.
    if (Trim(ANote).isEmpty() || !FMeasurementsDataSet || !FMeasurementsDataSet->Active())
        return;
    hv::DataSet *users = FUserDataSet && FUserDataSet->Active() ? FUserDataSet.data() : nullptr;
    // The users table's position is saved as a bookmark, -1 when there is no active users table,
    // and restored after the write.
    const hv::Bookmark user = users ? users->GetBookmark() : -1;
    {
        hv::DataSet *m = FMeasurementsDataSet;
        // The keeper and the measurement write sit in their own block, so they end before the
        // users table is moved back.
        TDataSetCursorKeeper keep(m, true);
        if (users)
            users->Locate(QStringLiteral("Name"), AAthlete);
        const TDateTime day = DateOf(ADate);
        LimitMeasurements(m, AAthlete, day);
        // One measurement row per athlete and day: the day's first row is edited, or a new one is
        // added when there is none. Only Name, Date and Notes are written.
        if (m->IsEmpty())
            m->Append();
        else
            m->Edit();
        try {
            m->FieldByName(QStringLiteral("Name"))->SetAsString(AAthlete);
            m->FieldByName(QStringLiteral("Date"))->SetAsDateTime(day);
            m->FieldByName(QStringLiteral("Notes"))->SetAsString(ANote);
            m->Post();
        } catch (...) {
            // A failed write is cancelled so the table does not stay in edit or insert state, and
            // the error is passed on.
            m->Cancel();
            throw;
        }
    }
    // Goes back only to a bookmark that is still valid.
    if (users && user >= 0 && users->BookmarkValid(user))
        users->GotoBookmark(user);
}

bool TframePlanner::GetDailyStats(const QString &AAthlete, TDateTime ADate, double &AWeight, QString &ABloodPressure,
                                  double &ABodyFat, QString &ANotes) {
    // All outputs are reset first, so a false return leaves zeros and empty texts.
    AWeight = 0;
    ABloodPressure.clear();
    ABodyFat = 0;
    ANotes.clear();
    hv::DataSet *m = FMeasurementsDataSet;
    if (!m || !m->Active())
        return false;
    // Moves the users table to the athlete and leaves it there.
    if (FUserDataSet && FUserDataSet->Active())
        FUserDataSet->Locate(QStringLiteral("Name"), AAthlete);
    TDataSetCursorKeeper keep(m, true);
    LimitMeasurements(m, AAthlete, DateOf(ADate));
    if (m->IsEmpty())
        return false;
    // Values come from the first measurement row of that day.
    AWeight = m->FieldByName(QStringLiteral("Weight"))->AsFloat();
    ABloodPressure = m->FieldByName(QStringLiteral("BloodPressure"))->AsString();
    ABodyFat = m->FieldByName(QStringLiteral("BodyFat"))->AsFloat();
    ANotes = m->FieldByName(QStringLiteral("Notes"))->AsString();
    return true;
}

// Works on FAthlete, not on a parameter, and deletes whole day rows, notes and indicator included,
// for every selected day that has one.
void TframePlanner::ClearDailyInformation() {
    if (cdsDays->Active()) {
        TBusy busy(this, grdPlanner);
        const TDateTime first = DateOf(SelectedStartDate());
        const int64_t days = DaysBetween(SelectedStartDate(), SelectedEndDate()) + 1;
        for (int64_t i = 0; i < days; ++i)
            if (LocateDay(FAthlete, first + double(i)))
                cdsDays->Delete();
    }
    ReloadData();
}

// ---- week information ----------------------------------------------------------------------------------

void TframePlanner::SetPeriodStyle(const QString &AAthlete, int APeriodIndex) {
    if (AAthlete.isEmpty()) {
        InformSelectAthlete(QStringLiteral("applying Training Periods"));
        return;
    }
    // Each selected week gets the period: existing rows change only their style, new rows get
    // empty notes, week number 0 and target 0.0.
    if (cdsWeeks->Active()) {
        TBusy busy(this, grdPlanner);
        for (TDateTime monday : SelectedWeeks())
            WriteWeekRow(AAthlete, monday, {{QStringLiteral("style"), APeriodIndex}}, {QString(), APeriodIndex, 0, 0.0});
    }
    // Reloads even when the weeks table is closed.
    ReloadData();
}

void TframePlanner::SetWeeklyTargetHours(const QString &AAthlete) {
    if (AAthlete.isEmpty()) {
        InformSelectAthlete(QStringLiteral("applying weekly target hours"));
        return;
    }
    if (!cdsWeeks->Active())
        return;
    // The prompt starts from the target of the selection's first week, or 0 when that week has no
    // row.
    const double current =
        LocateWeek(AAthlete, SelectedStartDate()) ? cdsWeeks->FieldByName(QStringLiteral("target"))->AsFloat() : 0.0;
    const double target = GetWeeklyTarget(current);
    // The prompt answers -1 when cancelled.
    if (target <= -0.1)
        return;
    {
        // Existing week rows change only their target, keeping their period.
        TBusy busy(this, grdPlanner);
        // A row made only for its target carries no period (-1).
        for (TDateTime monday : SelectedWeeks())
            WriteWeekRow(AAthlete, monday, {{QStringLiteral("target"), target}}, {QString(), -1, 0, target});
    }
    ReloadData();
}

void TframePlanner::SetPeriodAndTarget(const QString &AAthlete, int APeriod, double ATargetHours, TDateTime AWeekDate) {
    // Writes one week, the one holding AWeekDate, then reloads.
    if (!cdsWeeks->Active())
        return;
    WriteWeekRow(AAthlete, AWeekDate, {{QStringLiteral("style"), APeriod}, {QStringLiteral("target"), ATargetHours}},
                 {QString(), APeriod, 0, ATargetHours});
    ReloadData();
}

void TframePlanner::SetWeekData(const QString &AAthlete, TDateTime ADate, double ATargetHours, int AWeekNumber,
                                int APeriod, const QString &ANotes) {
    // Writes every week field and does not reload; the caller decides when the calendar is
    // redrawn.
    if (!cdsWeeks->Active())
        return;
    WriteWeekRow(AAthlete, ADate,
                 {{QStringLiteral("target"), ATargetHours},
                  {QStringLiteral("notes"), ANotes},
                  {QStringLiteral("style"), APeriod},
                  {QStringLiteral("weekno"), AWeekNumber}},
                 {ANotes, APeriod, AWeekNumber, ATargetHours});
}

bool TframePlanner::GetWeekData(const QString &AAthlete, TDateTime ADate, double &ATarget, int &AWeekNumber,
                                int &APeriod, QString &ANotes) {
    if (!LocateWeek(AAthlete, ADate))
        return false;
    // Stored styles are one above the period index: style 1 gives period 0, style 0 gives -1, and
    // a target-only row (style -1) gives -2.
    APeriod = cdsWeeks->FieldByName(QStringLiteral("style"))->AsInteger() - 1;
    const int weekNo = cdsWeeks->FieldByName(QStringLiteral("weekno"))->AsInteger();
    // A week number of 0 or less falls back to the calendar week of ADate.
    AWeekNumber = weekNo > 0 ? weekNo : WeekOfTheYear(ADate);
    ATarget = cdsWeeks->FieldByName(QStringLiteral("target"))->AsFloat();
    ANotes = cdsWeeks->FieldByName(QStringLiteral("notes"))->AsString();
    return true;
}

bool TframePlanner::GetWeekReport(const QString &AAthlete, TDateTime ADate, double &ATarget, int &AWeekNumber,
                                  QString &APeriodName, QString &ANotes) {
    int period = 0;
    if (!GetWeekData(AAthlete, ADate, ATarget, AWeekNumber, period, ANotes))
        return false;
    // A period outside the list of period names, such as -1 for style 0, is reported as
    // "Undefined"; style 3 names FStylePeriods[2].
    APeriodName = period >= 0 && period < FStylePeriods.size() ? FStylePeriods.at(period) : QStringLiteral("Undefined");
    return true;
}

// Returns the stored style itself, not the period index, and 0 when the week has no row; the week
// is looked up by its Monday.
int TframePlanner::GetTrainingPeriod(const QString &AAthlete, TDateTime ADate) {
    if (!LocateWeek(AAthlete, StartOfTheWeek(ADate)))
        return 0;
    return cdsWeeks->FieldByName(QStringLiteral("style"))->AsInteger();
}

// Deletes whole week rows of FAthlete for every selected week, period, target, notes and week
// number alike.
void TframePlanner::ClearWeeklyInformation() {
    if (cdsWeeks->Active()) {
        TBusy busy(this, grdPlanner);
        for (TDateTime monday : SelectedWeeks())
            if (LocateWeek(FAthlete, monday))
                cdsWeeks->Delete();
    }
    ReloadData();
}

// ---- deleting exercises ------------------------------------------------------------------------------------

void TframePlanner::DeleteSelectedPeriod(bool APrompt, const QString &AAthlete, QProgressBar *AProgress) {
    // An empty athlete reads "all athletes" in the question.
    const QString who = AAthlete.isEmpty() ? QStringLiteral("all athletes") : AAthlete;
    auto date = [this](TDateTime ADate) {
        return FormatDateTime(FPlannerDateSettings.shortDatePattern, ADate, FPlannerDateSettings);
    };
    const QString between = QStringLiteral("Delete workouts belonging to %s between %s and %s?");
    TDateTime start = SelectedStartDate(), end = SelectedEndDate();
    QString question;
    // With every week row selected, the whole span the calendar covers is deleted, not only the
    // selected dates.
    if (grdPlanner->SelectedRows().size() == FWeeks) {
        start = FStartDate;
        end = FEndDate;
        question = Format(between, {who, date(start), date(end)});
    } else if (DaysBetween(start, end) < 2) {
        end = start;
        question = Format(QStringLiteral("Delete workouts belonging to %s on %s?"), {who, date(start)});
    } else {
        question = Format(between, {who, date(start), date(end)});
    }
    // Without a prompt the period is deleted straight away.
    if (!APrompt || MessageDlg(question, mtConfirmation, mbYes | mbNo) == mrYes)
        DeletePlannerPeriod(start, end, AProgress);
}

// Returns without changes when the exercise table is missing or closed.
void TframePlanner::DeletePlannerPeriod(TDateTime AStart, TDateTime AEnd, QProgressBar *AProgress) {
    if (!FDataSet || !FDataSet->Active())
        return;
    {
        // Nothing else may edit the tables while rows go.
        TBusy busy(this, grdPlanner);
        hv::DataSet *ds = FDataSet;
        TDataSetCursorKeeper keep(ds, true);
        // The filter runs through AEnd's whole day, from AStart up to the start of the day after
        // AEnd.
        ds->SetFilter(ExerciseFilter(AStart, DateOf(AEnd) + 1));
        ds->SetFiltered(true);
        if (AProgress) {
            AProgress->setMaximum(ds->RecordCount());
            AProgress->setValue(0);
        }
        hv::Field *key = ds->FieldByName(QStringLiteral("key"));
        ds->First();
        int done = 0;
        // Deleting the current row moves the cursor to the next one in the filter, so the loop
        // ends once the filter is empty. Detail rows go first, while the exercise's key can still
        // be read.
        while (ds->RecordCount() > 0) {
            DeleteDetailRows(FDetailDataSet, key->AsLargeInt());
            ds->Delete();
            if (AProgress) {
                AProgress->setValue(++done);
                // Lets the progress bar repaint; TBusy keeps the frame from taking input
                // meanwhile.
                QApplication::processEvents();
            }
        }
        if (AProgress)
            AProgress->setValue(0);
    }
    // Only a call with a progress bar reloads the calendar; without one the caller must reload.
    if (AProgress)
        ReloadData();
}
