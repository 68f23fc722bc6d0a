/*
 * Builds the in-memory download table and fills it from the online service's XML answer.
 * ReadDownloadAnswer walks the first DataSet element with a stream reader, gathers each Row's
 * child elements into a name-to-text map, and appends one table row per Row. Most values reach
 * their fields as text; dates and durations go through DecodeDownloadDateTime, and "*" becomes
 * empty. The caller's context supplies the athlete, the test that sets Flag, and the writer of
 * heart-sample files, whose layout HeartSampleLines builds.
 */
#include "foundation/OnlineDownload.h"

#include "foundation/HVDataSet.h"
#include "platform/dataset/DataSet.h"
#include "platform/ui/MessageService.h"

#include <QHash>
#include <QXmlStreamReader>

namespace {

// Used only for Event, Sport and Comment; other columns keep a "*" as it stands.
QString StarEmpty(const QString &AText) { return AText == QLatin1String("*") ? QString() : AText; }

} // namespace

// ---- the table and the answer -------------------------------------------------------------------------

void CreateDownloadTable(THVDataSet &ATable) {
    using FT = hv::FieldType;
    ATable.AddField(QStringLiteral("Key"), FT::DateTime);
    ATable.AddField(QStringLiteral("Date"), FT::DateTime);
    ATable.AddField(QStringLiteral("Time"), FT::Time);
    for (const char *name : {"Group", "Person", "Event", "Sport"})
        ATable.AddField(QString::fromLatin1(name), FT::String, 32);
    ATable.AddField(QStringLiteral("Duration"), FT::Time);
    for (const char *name : {"Distance", "Average", "Maximum"})
        ATable.AddField(QString::fromLatin1(name), FT::Float);
    ATable.AddField(QStringLiteral("Comment"), FT::Memo);
    ATable.AddField(QStringLiteral("Flag"), FT::Boolean);
    // Filled on each record by the OnCalcFields handler set below: 0 for a null Date, otherwise
    // DayOfWeek of the Date.
    ATable.AddCalcField(QStringLiteral("Day"), FT::Integer);
    for (const char *name : {"HRAverage", "HRMinimum", "HRMaximum"})
        ATable.AddField(QString::fromLatin1(name), FT::Integer);
    ATable.AddField(QStringLiteral("HRTelemetry"), FT::Memo);
    ATable.AddField(QStringLiteral("HRFile"), FT::String, 255);
    ATable.AddField(QStringLiteral("Race"), FT::Boolean);
    ATable.OnCalcFields = [](hv::DataSet &ADataSet) {
        hv::Field *date = ADataSet.FieldByName(QStringLiteral("Date"));
        ADataSet.FieldByName(QStringLiteral("Day"))->SetAsInteger(date->IsNull() ? 0 : DayOfWeek(date->AsDateTime()));
    };
    hv::Field *day = ATable.FieldByName(QStringLiteral("Day"));
    // Day numbers 1..7 show shortDayNames entries 0..6; 0 or any other number shows as blank.
    day->OnGetText = [](hv::Field &ASender, QString &AText, bool) {
        const int d = ASender.AsInteger();
        AText = d >= 1 && d <= 7 ? hv::formatSettings().shortDayNames.value(d - 1) : QString();
    };
    // All fields and both handlers are added before CreateDataSet, and the Date index is set once
    // the table exists.
    ATable.CreateDataSet();
    ATable.SetIndexFieldNames(QStringLiteral("Date"));
}

TDateTime DecodeDownloadDateTime(const QString &AText) {
    const QString t = AText.trimmed();
    // Surrounding spaces are trimmed, but any other length gives 0. The digit check below means a
    // sign or inner space also gives 0, so toInt in part only ever sees digits.
    if (t.size() != 14)
        return 0;
    for (const QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
    auto part = [&](int AFrom, int ALength) { return t.mid(AFrom, ALength).toInt(); };
    TDateTime date = 0, time = 0;
    // Digits 0-3 are the year, 4-5 the month, 6-7 the day, then two digits each for hour, minute
    // and second. An impossible date or time, such as month 13 or hour 25, gives 0 rather than a
    // partial value.
    if (!TryEncodeDate(part(0, 4), part(4, 2), part(6, 2), date) || !TryEncodeTime(part(8, 2), part(10, 2), part(12, 2), 0, time))
        return 0;
    return date + time;
}

bool ReadDownloadAnswer(const QString &AText, hv::DataSet &ATable, const TDownloadRowContext &AContext) {
    // The rows lie in the first DataSet element; whatever comes before it is not ours.
    const qsizetype start = AText.indexOf(QStringLiteral("<DataSet>"));
    if (start < 0)
        return false;
    QXmlStreamReader r(AText.mid(start));
    // depth counts open elements from DataSet: the DataSet is 1, a Row is 2, and a Row's field
    // elements are 3.
    int depth = 0;
    bool inRow = false;
    QHash<QString, QString> values;
    // Runs at each Row's end element. A field missing from the row reads as empty text.
    auto appendRow = [&] {
        auto value = [&](const char *AName) { return values.value(QString::fromLatin1(AName)); };
        ATable.Append();
        ATable.FieldByName(QStringLiteral("Person"))->SetAsString(AContext.Athlete);
        ATable.FieldByName(QStringLiteral("Key"))->SetAsDateTime(DecodeDownloadDateTime(value("rvlg_key")));
        const TDateTime date = DecodeDownloadDateTime(value("rvlg_date"));
        ATable.FieldByName(QStringLiteral("Date"))->SetAsDateTime(date);
        // Time keeps only the time of day of the same decoded rvlg_date value.
        ATable.FieldByName(QStringLiteral("Time"))->SetAsDateTime(TimeOf(date));
        ATable.FieldByName(QStringLiteral("Group"))->SetAsString(value("rvlg_type"));
        ATable.FieldByName(QStringLiteral("Event"))->SetAsString(StarEmpty(value("rvlg_event")));
        ATable.FieldByName(QStringLiteral("Sport"))->SetAsString(StarEmpty(value("rvlg_sport")));
        const TDateTime duration = DecodeDownloadDateTime(value("rvlg_duration"));
        ATable.FieldByName(QStringLiteral("Duration"))->SetAsDateTime(duration);
        ATable.FieldByName(QStringLiteral("Distance"))->SetAsString(value("rvlg_distance"));
        ATable.FieldByName(QStringLiteral("Average"))->SetAsString(value("rvlg_average"));
        ATable.FieldByName(QStringLiteral("Maximum"))->SetAsString(value("rvlg_maximum"));
        ATable.FieldByName(QStringLiteral("Comment"))->SetAsString(StarEmpty(value("rvlg_comment")));
        ATable.FieldByName(QStringLiteral("HRAverage"))->SetAsString(value("rvlg_hravg"));
        ATable.FieldByName(QStringLiteral("HRMinimum"))->SetAsString(value("rvlg_hrmin"));
        ATable.FieldByName(QStringLiteral("HRMaximum"))->SetAsString(value("rvlg_hrmax"));
        ATable.FieldByName(QStringLiteral("HRTelemetry"))->SetAsString(value("rvlg_hr"));
        ATable.FieldByName(QStringLiteral("Race"))->SetAsBoolean(value("rvlg_race").trimmed() == QLatin1String("1"));
        QString file;
        // Without a SaveSamples callback, HRFile stays empty. When writing fails, a warning is
        // shown and the row is still posted with an empty HRFile.
        if (AContext.SaveSamples && !AContext.SaveSamples(value("rvlg_hr"), duration, date, file)) {
            MessageDlg(QStringLiteral("There was a problem saving the heart rate data.  Please contact Halvoran support."),
                       mtWarning, mbOK);
            file.clear();
        }
        ATable.FieldByName(QStringLiteral("HRFile"))->SetAsString(file);
        // Flag is true when no IsNew test is given; otherwise it is IsNew's answer for the row's
        // date.
        ATable.FieldByName(QStringLiteral("Flag"))->SetAsBoolean(!AContext.IsNew || AContext.IsNew(date));
        ATable.Post();
    };
    try {
        while (!r.atEnd()) {
            switch (r.readNext()) {
            // A document type declaration or an entity reference ends reading with false; rows
            // already appended stay in the table.
            case QXmlStreamReader::DTD:
            case QXmlStreamReader::EntityReference:
                return false;
            case QXmlStreamReader::StartElement:
                ++depth;
                if (depth == 2 && r.name() == u"Row") {
                    inRow = true;
                    values.clear();
                } else if (inRow && depth == 3) {
                    const QString name = r.name().toString();
                    // readElementText consumes through the field's end element, so no EndElement
                    // event arrives for it; that is why depth is lowered by hand below.
                    const QString text = r.readElementText(QXmlStreamReader::IncludeChildElements);
                    if (r.hasError())
                        return false;
                    // When a field name repeats inside one Row, the first value is kept.
                    if (!values.contains(name))
                        values.insert(name, text);
                    --depth;
                }
                break;
            case QXmlStreamReader::EndElement:
                if (inRow && depth == 2) {
                    inRow = false;
                    appendRow();
                }
                if (--depth == 0)
                    return true;  // the end of the DataSet element: the rest is not ours
                break;
            default:
                break;
            }
        }
    } catch (const std::exception &) {
        // Cancels a record that appendRow left half-edited, so the table is not left in insert or
        // edit state.
        if (ATable.State() != hv::DataSetState::Browse)
            ATable.Cancel();
        return false;
    }
    // Text that ends before the DataSet closes leaves the reader in error, so the result is false.
    return !r.hasError();
}

QStringList HeartSampleLines(const QString &ASamples, TDateTime ADuration, TDateTime AStart) {
    if (ASamples.trimmed().isEmpty())
        return {};
    // Each sample is trimmed in place, and one non-integer sample rejects the whole list.
    QStringList samples = ASamples.split(QLatin1Char(','));
    for (QString &s : samples) {
        s = s.trimmed();
        bool ok = false;
        s.toInt(&ok);
        if (!ok)
            return {};
    }
    const qsizetype n = samples.size();
    int h, m, s, ms;
    DecodeTime(ADuration, h, m, s, ms);
    const int seconds = h * 3600 + m * 60 + s;
    // The second line is the average whole seconds per sample, using only the duration's time of
    // day. Example: 3600 s with 1800 samples gives 2.
    QStringList lines{QStringLiteral("251"), QString::number(Round(double(seconds) / double(n)))};
    for (int i = 0; i < 5; ++i)
        lines << QStringLiteral("0");
    // Example: samples "70, 72, 75" give 251, the average, five 0 lines, 70, the start time, 0,
    // then 72, then 254, 75, the duration and 255. With a single sample, that sample is written as
    // both first and last.
    lines << samples.first() << FormatDateTime(QStringLiteral("hh.nn.ss"), AStart) << QStringLiteral("0");
    for (qsizetype i = 1; i < n - 1; ++i)
        lines << samples.at(i);
    lines << QStringLiteral("254") << samples.last() << FormatDateTime(QStringLiteral("hh.nn.ss"), ADuration)
          << QStringLiteral("255");
    return lines;
}

