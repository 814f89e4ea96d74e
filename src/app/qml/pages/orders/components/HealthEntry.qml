pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tarvo

// One entry of the health strip: its name, the word of its status in the status's colour beside a
// mark of that colour (the colour never speaks alone), and what the operator should know about it.
Rectangle {
    id: entry

    required property string label
    required property int kind
    required property int status
    required property date since
    required property date lastSeen
    required property string reason
    required property string name
    required property int waiting
    required property string note

    /// The status in words.
    readonly property string word: {
        switch (entry.status) {
        case Health.Checking:
            return "checking";
        case Health.Ok:
            return "ok";
        case Health.NoAnswer:
            return "no answer";
        case Health.TokenRefused:
            return "token refused";
        case Health.LoginRefused:
            return "login refused";
        case Health.Ready:
            return "ready";
        case Health.Unverified:
            return "status not known";
        case Health.Failing:
            return "failing";
        case Health.Stopped:
            return entry.reason;
        case Health.Silent:
        case Health.Silenced:
            return "silent";
        case Health.Ringing:
        case Health.RingingUrgently:
            return "ringing";
        case Health.Muted:
            return "muted";
        case Health.Seen:
            return "station";
        }
        return "";
    }
    /// What goes with the word: since when it fails and why, when it last worked, what it is.
    readonly property string detail: {
        const orders = entry.waiting === 1 ? "1 order" : entry.waiting + " orders";
        switch (entry.status) {
        case Health.Ok:
            return entry.kind === Health.Shop ? "this station: " + entry.name : "last good poll " + entry.clock(entry.lastSeen);
        case Health.NoAnswer:
        case Health.Failing:
            return "since " + entry.clock(entry.since) + (entry.reason === "" ? "" : ": " + entry.reason);
        case Health.Stopped:
            return "since " + entry.clock(entry.since);
        case Health.TokenRefused:
            return "logging in again";
        case Health.LoginRefused:
            return "log in again";
        case Health.Ready:
        case Health.Unverified:
            return entry.name;
        case Health.Silenced:
            return entry.withNote("silenced for " + orders);
        case Health.Ringing:
            return entry.withNote(entry.waiting > 0 ? "for " + orders : "");
        case Health.RingingUrgently:
            return entry.withNote("urgently for " + orders);
        case Health.Silent:
            return entry.withNote("");
        case Health.Muted:
            return entry.withNote(entry.reason);
        case Health.Seen:
            return "last seen " + entry.clock(entry.lastSeen);
        }
        return "";
    }
    /// The colour of the status: fine, failing, waiting for a login, or not known.
    readonly property color tone: {
        switch (entry.status) {
        case Health.Ok:
        case Health.Ready:
        case Health.Silent:
        case Health.Silenced:
        case Health.Ringing:
        case Health.RingingUrgently:
            return Theme.statusFine;
        case Health.NoAnswer:
        case Health.Failing:
        case Health.Stopped:
        case Health.Muted:
            return Theme.statusFailing;
        case Health.TokenRefused:
        case Health.LoginRefused:
            return Theme.statusNeedsLogin;
        }
        return Theme.statusUnknown;
    }

    function clock(at: date): string {
        return Qt.formatDateTime(at, "HH:mm");
    }

    // The chosen sound could not be used: the entry says so while the bundled one stands in.
    function withNote(text: string): string {
        // Qt 6.4's qmllint types an array literal as a QVariantList and knows none of its JavaScript methods.
        return [text, entry.note].filter(part => part !== "").join("; "); // qmllint disable type
    }

    objectName: "healthEntry"
    width: content.implicitWidth + 16
    height: 28
    radius: 6
    color: Theme.surface
    border.color: entry.tone

    Row {
        id: content
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6

        Rectangle {
            objectName: "healthMark"
            anchors.verticalCenter: parent.verticalCenter
            width: 10
            height: 10
            radius: 5
            color: entry.tone
        }
        Label {
            text: entry.label
            font.bold: true
            font.pixelSize: 13
        }
        Label {
            objectName: "healthWord"
            text: entry.word
            color: entry.tone
            font.bold: true
            font.pixelSize: 13
        }
        Label {
            objectName: "healthDetail"
            visible: text !== ""
            text: entry.detail
            color: Theme.textSecondary
            font.pixelSize: 13
            width: Math.min(implicitWidth, 360)
            elide: Text.ElideRight
        }
    }
}
