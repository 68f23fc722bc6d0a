// The route export to Google Earth: the KML text from a heart-data file, and the Garmin
// chart's export that writes it beside the recording and opens it.
#include "recordings/GoogleEarthKml.h"
#include "recordings/HVGarminChart.h"
#include "foundation/HVConstants.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVUtilities.h"
#include "platform/credentials/Credentials.h"
#include "platform/ipc/Programs.h"
#include "platform/ui/LinkService.h"
#include "support/FileSizeLimit.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <memory>

namespace google_earth_test {

namespace {

const char *const kSession = "<date>2014-03-05T07:45:10Z</date>\r\n<sport>Running</sport>\r\n"
                             "<duration>3600</duration>\r\n<distance>10250</distance>\r\n"
                             "<calories>640</calories>\r\n<comment></comment>\r\n";

// Sample lines: seconds, heart rate, altitude ("" for none), latitude, longitude.
QStringList Samples(const QList<std::tuple<int, int, QString, QString, QString>> &ASamples) {
    // Builds one line per tuple. For example, {0, 150, "", "51.5", "-0.1"} gives
    // "<time>0</time><hr>150</hr><lat>51.5</lat><lon>-0.1</lon>".
    QStringList lines;
    for (const auto &[t, hr, alt, lat, lon] : ASamples) {
        QString line = QStringLiteral("<time>%1</time><hr>%2</hr>").arg(t).arg(hr);
        // The alt tag is written only when the altitude text is not empty, so an empty string
        // gives a sample with no height at all.
        if (!alt.isEmpty())
            line += QStringLiteral("<alt>%1</alt>").arg(alt);
        // Latitude and longitude go in as raw text, so a test can pass a position that is not a
        // number.
        line += QStringLiteral("<lat>%1</lat><lon>%2</lon>").arg(lat, lon);
        lines << line;
    }
    return lines;
}

// Default options for a plain route with no extrusion. Sport "Run" and file "a.gf3" make the
// document name "Run_a". Points of interest are off; a test that wants the Start, End and Max
// Speed placemarks turns them back on.
TGoogleEarthKmlOptions Route(TRouteType AType = rtRoute, TRouteExtrudeType AExtrude = retNone) {
    TGoogleEarthKmlOptions o;
    o.Sport = QStringLiteral("Run");
    o.FileName = QStringLiteral("a.gf3");
    o.RouteType = AType;
    o.Extrude = AExtrude;
    o.PointsOfInterest = false;
    return o;
}

// The route placemarks and the closing Document and kml tags are all in the last string, as the
// expected list below shows. It is called only after a build that returned true.
QString RoutesOf(const QStringList &AKml) { return AKml.last(); }

} // namespace

// The result is a list of six strings: header, styles, LookAt, Start/End, Max Speed, and routes.
TEST(GoogleEarthKml, WholeFileOfASmallRoute) {
    const QStringList lines = QStringList{"<date>2014-03-05T07:45:10Z</date>"} +
                              Samples({{0, 150, "", "51.5", "-0.1"}, {5, 151, "", "51.6", "-0.2"}});
    TGoogleEarthKmlOptions o = Route(rtHeart);
    o.PointsOfInterest = true;
    o.Ranges = {180, 160, 140, 120, 100};
    // Six colours fill lineStyle0 to lineStyle5 in order. Each colour is written as its six hex
    // digits after the 7F prefix, so 0x0000FF becomes 7F0000FF.
    o.HeartColours = {0x0000FF, 0x00FF00, 0xFF0000, 0x112233, 0x445566, 0x778899};
    QStringList kml;
    ASSERT_TRUE(BuildGoogleEarthKml(lines, o, kml));
    const QStringList expected{
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><kml><Document><name>Run_a</name>",
        "<Style id=\"styleMaxSpeed\"><IconStyle><color>7F0000FF</color></IconStyle></Style>",
        "<Style id=\"lineStyle0\"><LineStyle><color>7F0000FF</color><width>2</width></LineStyle></Style>"
        "<Style id=\"lineStyle1\"><LineStyle><color>7F00FF00</color><width>2</width></LineStyle></Style>"
        "<Style id=\"lineStyle2\"><LineStyle><color>7FFF0000</color><width>2</width></LineStyle></Style>"
        "<Style id=\"lineStyle3\"><LineStyle><color>7F112233</color><width>2</width></LineStyle></Style>"
        "<Style id=\"lineStyle4\"><LineStyle><color>7F445566</color><width>2</width></LineStyle></Style>"
        "<Style id=\"lineStyle5\"><LineStyle><color>7F778899</color><width>2</width></LineStyle></Style>",
        "<LookAt><longitude>-0.1</longitude><latitude>51.5</latitude><altitude>0</altitude><heading>0</heading>"
        "<tilt>45</tilt><range>2000</range></LookAt>",
        "<Placemark><name>Start</name><Point><coordinates>-0.1,51.5,0</coordinates></Point></Placemark>"
        "<Placemark><name>End</name><Point><coordinates>-0.2,51.6,0</coordinates></Point></Placemark>",
        "<Placemark><name>Max Speed</name><styleUrl>#styleMaxSpeed</styleUrl><Point><coordinates>-0.2,51.6,0"
        "</coordinates></Point></Placemark>",
        // Both rates lie in zone 2 (140..159): one segment up to the line before the last,
        // then the last two points.
        "<Placemark><name>Route0</name><visibility>1</visibility><styleUrl>#lineStyle2</styleUrl><LineString>"
        "<tessellate>1</tessellate><coordinates>-0.1,51.5,0\t</coordinates></LineString></Placemark>"
        "<Placemark><name>Route1</name><visibility>1</visibility><styleUrl>#lineStyle2</styleUrl><LineString>"
        "<tessellate>1</tessellate><coordinates>-0.1,51.5,0\t-0.2,51.6,0\t</coordinates></LineString></Placemark>"
        "</Document></kml>"};
    EXPECT_EQ(kml, expected);
    // 65280 is 0x00FF00, so with 50 it gives the same 7F prefix that every style above carries.
    EXPECT_EQ(KmlColour(50, 65280), "7F00FF00");
}

// Route is called with its defaults, rtRoute and retNone, so every segment uses lineStyle0.
TEST(GoogleEarthKml, SegmentsStylesAndHeights) {
    // One colour: Route0 up to the point before the file's last line, Route1 the last two.
    const QStringList four = Samples({{0, 100, "", "1.0", "2.0"}, {1, 100, "", "1.1", "2.1"},
                                      {2, 100, "", "1.2", "2.2"}, {3, 100, "", "1.3", "2.3"}});
    QStringList kml;
    ASSERT_TRUE(BuildGoogleEarthKml(four, Route(), kml));
    EXPECT_TRUE(RoutesOf(kml).endsWith("<Placemark><name>Route1</name><visibility>1</visibility><styleUrl>#lineStyle0"
                                       "</styleUrl><LineString><tessellate>1</tessellate><coordinates>2.2,1.2,0\t"
                                       "2.3,1.3,0\t</coordinates></LineString></Placemark></Document></kml>"));
    // Route0 holds the first three points (2.0, 2.1, 2.2), and the last two points make up Route1.
    EXPECT_TRUE(RoutesOf(kml).contains("<coordinates>2.0,1.0,0\t2.1,1.1,0\t2.2,1.2,0\t</coordinates>"));

    // Zone limits 180/160/140/120/100: 180, 179, 100 and 99 in styles 0, 1, 4 and 5.
    TGoogleEarthKmlOptions heart = Route(rtHeart);
    // The limits go from high to low. A rate at or above a limit falls in that limit's style, and
    // a rate below 100 falls in style 5.
    heart.Ranges = {180, 160, 140, 120, 100};
    const QStringList zones = Samples({{0, 180, "", "1.0", "2.0"}, {1, 179, "", "1.1", "2.1"},
                                       {2, 100, "", "1.2", "2.2"}, {3, 99, "", "1.3", "2.3"},
                                       {4, 99, "", "1.4", "2.4"}});
    // kml is reused here, and the build replaces its earlier contents.
    ASSERT_TRUE(BuildGoogleEarthKml(zones, heart, kml));
    // routes keeps the output of this five-sample file. The checks at the end of this block read
    // it again after kml has been rebuilt from huge.
    const QString routes = RoutesOf(kml);
    for (const char *style : {"Route0</name><visibility>1</visibility><styleUrl>#lineStyle0",
                              "Route1</name><visibility>1</visibility><styleUrl>#lineStyle1",
                              "Route2</name><visibility>1</visibility><styleUrl>#lineStyle4",
                              "Route3</name><visibility>1</visibility><styleUrl>#lineStyle5"})
        EXPECT_TRUE(routes.contains(QLatin1String(style))) << style;
    // A heart rate beyond any whole number still counts as the top zone.
    QStringList huge = Samples({{0, 100, "", "1.0", "2.0"}, {1, 99, "", "1.1", "2.1"}});
    // 40777777777 is larger than 2147483647, the largest 32-bit int, so this sample tests parsing
    // past int range.
    huge[0].replace("<hr>100</hr>", "<hr>40777777777</hr>");
    ASSERT_TRUE(BuildGoogleEarthKml(huge, heart, kml));
    EXPECT_TRUE(RoutesOf(kml).contains("Route0</name><visibility>1</visibility><styleUrl>#lineStyle0"));
    // A new segment starts at the previous point.
    EXPECT_TRUE(routes.contains("#lineStyle1</styleUrl><LineString><tessellate>1</tessellate><coordinates>2.0,1.0,0\t"
                                "2.1,1.1,0\t"));

    // Heights: a point without altitude repeats the last one; a height that is no number counts as missing.
    const QStringList heights = Samples({{0, 100, "12", "1.0", "2.0"}, {1, 100, "", "1.1", "2.1"},
                                         {2, 100, "1e", "1.2", "2.2"}, {3, 100, "15", "1.3", "2.3"}});
    // Altitude extrusion writes each point with a height instead of 0. Here 12 is kept for the
    // second point (no alt tag) and for the third ("1e" is not a number), so the first three
    // heights are 12, 12 and 12.
    ASSERT_TRUE(BuildGoogleEarthKml(heights, Route(rtRoute, retAltitude), kml));
    EXPECT_TRUE(RoutesOf(kml).contains("<extrude>1</extrude><altitudeMode>relativeToGround</altitudeMode>"
                                       "<tessellate>0</tessellate><coordinates>2.0,1.0,12\t2.1,1.1,12\t2.2,1.2,12\t"));
}

TEST(GoogleEarthKml, RefusesWhatIsNoRouteAndEscapesNames) {
    QStringList kml{"untouched"};
    // The only sample has no lat or lon tags, so there is no route and the build returns false.
    EXPECT_FALSE(BuildGoogleEarthKml({"<time>0</time><hr>100</hr>"}, Route(), kml));
    EXPECT_EQ(kml, QStringList{"untouched"});

    TGoogleEarthKmlOptions o = Route();
    // &, < and > in the sport and " in the file name must come out as &amp;, &lt;, &gt; and &quot;
    // in the document name.
    o.Sport = QStringLiteral("Run & <Bike>");
    o.FileName = QStringLiteral("x\"y.gf3");
    // The middle latitude is not a number, so only the first and third points can appear.
    const QStringList lines = Samples({{0, 100, "", "1.0", "2.0"}, {1, 100, "", "1);alert(1", "2.1"},
                                       {2, 100, "", "1.2", "2.2"}});
    ASSERT_TRUE(BuildGoogleEarthKml(lines, o, kml));
    EXPECT_EQ(kml.first(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><kml><Document><name>Run &amp; &lt;Bike&gt;_x"
                           "&quot;y</name>");
    // The position that is no number is left out.
    EXPECT_FALSE(kml.join("").contains("alert"));
    EXPECT_TRUE(kml.last().contains("<coordinates>2.0,1.0,0\t2.2,1.2,0\t</coordinates>"));
}

// ---- the chart's export ---------------------------------------------------------------------

namespace {

// Each test gets a fresh data module with a Running sport and a fresh chart. The program starter
// and the link opener are swapped for recorders, so nothing is launched. started records
// "path|arguments" and opened records the local file path.
class GoogleEarthExport : public ::testing::Test {
protected:
    void SetUp() override {
        hv::SetKeyringAllowed(false);
        InitializeHVConstants();
        dm = std::make_unique<TdmHalvoran>();
        dm->cdsSport->AppendRecord({"Running", "km", "", "", 0, 0, ""});
        chart = std::make_unique<THVGarminChart>();
        // The files folder is created before any test writes its .gf3 files there.
        ForceDirectories(GetFilesFolder());
        hv::setProgramStarter([this](const QString &APath, const QStringList &AArguments) {
            started << APath + "|" + AArguments.join("|");
            return true;
        });
        hv::setLinkOpener([this](const QUrl &AUrl) {
            opened << AUrl.toLocalFile();
            return true;
        });
    }
    // The recorders are replaced with empty functions so that later tests use the normal starter
    // and opener. The chart is released before the data module.
    void TearDown() override {
        hv::setProgramStarter({});
        hv::setLinkOpener({});
        chart.reset();
        dm.reset();
        hv::SetKeyringAllowed(true);
    }
    // Writes the header, then the samples joined by CRLF and a final CRLF. It then loads the file
    // into the chart and returns its full path. A failed open is only an EXPECT, so the test goes
    // on.
    QString Write(const QString &AName, const QStringList &ASamples) {
        QFile f(GetFilesFolder() + AName);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(kSession) + ASamples.join("\r\n").toUtf8() + "\r\n");
        f.close();
        chart->LoadFile("Ann", GetFilesFolder() + AName, "Running");
        return GetFilesFolder() + AName;
    }
    void Export(const QString &AName) {
        // Sport, person, date, route type and extrusion are fixed, so tests change only the file
        // name and the chart's GE settings.
        chart->ExportToGoogleEarth(AName, "Running", "Ann", EncodeDate(2014, 3, 5), rtRoute, retNone, true);
    }
    std::unique_ptr<TdmHalvoran> dm;
    std::unique_ptr<THVGarminChart> chart;
    QStringList started, opened;
};

} // namespace

TEST_F(GoogleEarthExport, WritesOnceAndOpensWithTheProgramOrTheDesktop) {
    Write("a.gf3", Samples({{0, 100, "", "1.0", "2.0"}, {1, 100, "", "1.1", "2.1"}}));
    const QString kml = GetFilesFolder() + "a.kml";
    // The program path does not exist, so the file is expected to open through the link opener and
    // no program is started.
    chart->GELocation = QStringLiteral("/nonexistent/googleearth");
    Export("a.gf3");
    ASSERT_TRUE(QFileInfo::exists(kml));
    EXPECT_EQ(opened, QStringList{kml});
    EXPECT_TRUE(started.isEmpty());

    // A second export opens the file as it is, unless it is to be rewritten.
    QFile f(kml);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("kept");
    f.close();
    // An empty file at this path is enough for the chart to start it as the program, with the kml
    // path as its only argument.
    const QString program = hvtest::homeDir() + "/googleearth";
    QFile exe(program);
    ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
    exe.close();
    chart->GELocation = program;
    Export("a.gf3");
    QString text;
    ASSERT_TRUE(ReadTextFile(kml, text));
    // The "kept" contents show the existing file was opened without being rewritten.
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(started, QStringList{program + "|" + kml});
    // When rewriting is forced, the file is produced again and starts with the XML declaration.
    chart->GEForceRewrite = true;
    Export("a.gf3");
    ASSERT_TRUE(ReadTextFile(kml, text));
    EXPECT_TRUE(text.startsWith("<?xml"));
}

TEST_F(GoogleEarthExport, NoPositionsNoFileAndNothingOutsideTheFolder) {
    // The chart's last file had positions, the exported one has none.
    Write("gps.gf3", Samples({{0, 100, "", "1.0", "2.0"}}));
    QFile f(GetFilesFolder() + "plain.gf3");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(kSession) + "<time>0</time><hr>100</hr>\r\n");
    f.close();
    Export("plain.gf3");
    // The chart's loaded file has positions but the exported file has none, and this gives this
    // message.
    EXPECT_EQ(hvtest::dialogs().lastText(), "There is no GPS data related to this exercise.");
    EXPECT_FALSE(QFileInfo::exists(GetFilesFolder() + "plain.kml"));
    EXPECT_TRUE(opened.isEmpty());

    // A name that leads out of the files folder gives the general export error, and nothing is
    // opened or started.
    Export("../outside.gf3");
    EXPECT_EQ(hvtest::dialogs().lastText(),
              "There was a problem exporting to Google Earth.  Please contact Halvoran Support for assistance.");
    EXPECT_TRUE(opened.isEmpty() && started.isEmpty());

    // A file without positions in the chart: nothing is exported.
    Write("plain.gf3", {"<time>0</time><hr>100</hr>"});
    Export("gps.gf3");
    EXPECT_EQ(hvtest::dialogs().lastText(), "This exercise does not contain GPS information.");
    EXPECT_FALSE(QFileInfo::exists(GetFilesFolder() + "gps.kml"));
}

TEST_F(GoogleEarthExport, AFileThatCannotBeWrittenIsSaidWithWhyAndTheOneBeforeStays) {
    Write("a.gf3", Samples({{0, 100, "", "1.0", "2.0"}, {1, 100, "", "1.1", "2.1"}}));
    const QString kml = GetFilesFolder() + "a.kml";
    QFile before(kml);
    ASSERT_TRUE(before.open(QIODevice::WriteOnly));
    before.write("kept");
    before.close();
    chart->GEForceRewrite = true;
    {
        // As where the disk is full: no file grows past a few bytes.
        hvtest::TFileSizeLimit full(16);
        Export("a.gf3");
    }
    // The general error is followed by the native path of the file and the reason the write
    // failed.
    EXPECT_EQ(hvtest::dialogs().lastText(),
              "There was a problem exporting to Google Earth.  Please contact Halvoran Support for assistance.\r\n\r\n"
              "The file " + QDir::toNativeSeparators(kml) + " cannot be written: File too large");
    QString text;
    ASSERT_TRUE(ReadTextFile(kml, text));
    EXPECT_EQ(text, "kept");
    EXPECT_TRUE(opened.isEmpty() && started.isEmpty());
    // Hidden files are listed as well, so this also checks that the failed write left no other
    // file in the folder.
    EXPECT_EQ(QDir(GetFilesFolder()).entryList(QDir::Files | QDir::Hidden), QStringList({"a.gf3", "a.kml"}));
}

} // namespace google_earth_test
