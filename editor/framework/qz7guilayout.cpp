/*
 * Supplies the text names and the read, write and geometry helpers for TQZGUILayout.
 * ReadLayoutNode and WriteLayoutNode turn the record into scene key values, using the name tables
 * for enum text and AnchorKey for the four anchor children. Every coordinate read from a scene is
 * clamped by SceneCoordinate. LimitLayoutSize and AnchorPoint compute a rectangle or a point from
 * their arguments alone.
 */
#include "qz7guilayout.h"

#include "qz7guiprops.h"
#include "qz7text.h"

const std::vector<std::string>& LayoutModeNames()
{
    // The index in this table is the enum value both ways, so the order must match
    // TQZGUILayoutMode.
    static const std::vector<std::string> names = {"LayoutNone", "LayoutPixel", "LayoutRelative",
                                                   "LayoutParentManaged", "LayoutAnchor"};
    return names;
}

const std::vector<std::string>& AnchorStyleNames()
{
    // Order must match TQZGUIAnchorStyle, since the style's value indexes this table.
    static const std::vector<std::string> names = {"anchorNone", "anchorMin", "anchorMid", "anchorMax"};
    return names;
}

const char* AnchorKey(int anchor)
{
    static const char* const keys[4] = {"Anchorleft", "Anchortop", "Anchorright", "Anchorbottom"};
    // An index outside 0..3 gets an empty key.
    return anchor >= 0 && anchor < 4 ? keys[anchor] : "";
}

// Clamps to plus or minus QZGUI_COORDINATE_LIMIT, which is 2^24.
int32_t SceneCoordinate(int32_t v) { return ClampInt(-QZGUI_COORDINATE_LIMIT, v, QZGUI_COORDINATE_LIMIT); }

TQZRect SceneRect(const TQZRect& r)
{
    return {SceneCoordinate(r.left), SceneCoordinate(r.top), SceneCoordinate(r.right), SceneCoordinate(r.bottom)};
}

void ReadLayoutNode(const TQZKeyValue& node, TQZGUILayout& layout)
{
    if (node.HasPath("Layoutmode")) {
        int32_t mode = EnumValueOf(LayoutModeNames(), node.GetValue("Layoutmode"));
        // Mode text that matches no name leaves the mode as it was.
        if (mode >= 0) layout.mode = TQZGUILayoutMode(mode);
    }
    if (node.HasPath("Position")) layout.position = SceneRect(TextToRect(node.GetValue("Position"), layout.position));
    // The mode decides which part is read, so it is settled first; the part not read keeps its old
    // values.
    if (layout.mode == LayoutAnchor) {
        for (int a = 0; a < 4; ++a) {
            const std::string key = AnchorKey(a);
            // An anchor missing from the node is replaced by a default anchorNone anchor, not
            // kept.
            TQZGUIAnchor anchor;
            if (node.HasPath(key)) {
                int32_t style = EnumValueOf(AnchorStyleNames(), node.GetValue(key + ".Anchorstyle"));
                // An unknown style name reads as anchorNone.
                anchor.style = style >= 0 ? TQZGUIAnchorStyle(style) : anchorNone;
                anchor.siblingID = TextToInt(node.GetValue(key + ".SiblingID"));
                anchor.margin = SceneCoordinate(TextToInt(node.GetValue(key + ".Margin")));
            }
            layout.anchors[size_t(a)] = anchor;
        }
    } else {
        // Missing limits become (0, 0), which LimitLayoutSize treats as no limit.
        const TQZPoint low = TextToPoint(node.GetValue("MinimumSize"), {0, 0});
        const TQZPoint high = TextToPoint(node.GetValue("MaximumSize"), {0, 0});
        layout.minimumSize = {SceneCoordinate(low.x), SceneCoordinate(low.y)};
        layout.maximumSize = {SceneCoordinate(high.x), SceneCoordinate(high.y)};
    }
}

void WriteLayoutNode(const TQZGUILayout& layout, TQZKeyValue& node)
{
    const int32_t mode = int32_t(layout.mode);
    // A mode outside the table is written as LayoutNone.
    node.SetString("LayoutMode", mode >= 0 && mode < 5 ? LayoutModeNames()[size_t(mode)] : "LayoutNone");
    node.SetString("Position", RectToText(layout.position));
    if (layout.mode == LayoutAnchor) {
        for (int a = 0; a < 4; ++a) {
            const TQZGUIAnchor& anchor = layout.anchors[size_t(a)];
            // anchorNone anchors are left out; reading them back yields the same default anchor.
            if (anchor.style == anchorNone) continue;
            const std::string key = AnchorKey(a);
            node.SetInt(key + ".SiblingID", anchor.siblingID);
            node.SetInt(key + ".Margin", anchor.margin);
            node.SetString(key + ".AnchorStyle", AnchorStyleNames()[size_t(anchor.style)]);
        }
        return;
    }
    // Zero sizes are left out, which matches the (0, 0) a missing key reads back as.
    if (layout.minimumSize.x != 0 || layout.minimumSize.y != 0)
        node.SetString("MinimumSize", PointToText(layout.minimumSize));
    if (layout.maximumSize.x != 0 || layout.maximumSize.y != 0)
        node.SetString("MaximumSize", PointToText(layout.maximumSize));
}

TQZRect LimitLayoutSize(const TQZRect& r, TQZPoint minimum, TQZPoint maximum)
{
    int32_t w = r.right - r.left, h = r.bottom - r.top;
    // Only x decides whether a limit applies, and its y is then applied too. A minimum of (50, 0)
    // on a 30x20 rect gives 50x20; a maximum of (100, 10) on 120x40 gives 100x10.
    if (minimum.x > 0) {
        w = MaxOf(w, minimum.x);
        h = MaxOf(h, minimum.y);
    }
    if (maximum.x > 0) {
        w = MinOf(w, maximum.x);
        h = MinOf(h, maximum.y);
    }
    // The top-left corner stays fixed; only the right and bottom edges move.
    return {r.left, r.top, r.left + w, r.top + h};
}

TQZPoint AnchorPoint(const TQZRect& r, TQZGUIAnchorStyle style)
{
    switch (style) {
    case anchorMin: return {r.left, r.top};
    case anchorMid: return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    case anchorMax: return {r.right, r.bottom};
    // anchorNone, or any other value, gives the origin.
    default: return {0, 0};
    }
}
