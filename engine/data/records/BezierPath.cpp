/*
 * Converts a path record to and from XML, flattening each of its two point lists into a single
 * attribute text.
 */
#include "data/records/BezierPath.h"

namespace Generated {

TPointList ParsePointList(const std::string& text) {
    std::vector<float> numbers;
    size_t from = 0;
    if (!text.empty()) {
        while (true) {
            // Every piece counts, even an empty one after a final separator: "1;2;" yields three
            // numbers.
            const size_t sep = text.find(';', from);
            numbers.push_back(StringToFloat(text.substr(from, sep == std::string::npos ? std::string::npos : sep - from)));
            if (sep == std::string::npos)
                break;
            from = sep + 1;
        }
    }
    TPointList points;
    // Testing i + 1 avoids unsigned wrap-around on an empty list and leaves out an odd last
    // number: of five numbers, indices 0 to 3 make two points.
    for (size_t i = 0; i + 1 < numbers.size(); i += 2)
        points.emplace_back(numbers[i], numbers[i + 1]);
    return points;
}

std::string PointListToString(const TPointList& points) {
    std::string out;
    for (const TVec2& p : points) {
        if (!out.empty())
            out += ';';
        out += FloatToString(p.X) + ';' + FloatToString(p.Y);
    }
    return out;
}

void MBezierPath::Read(const pugi::xml_node& e) {
    uid = ReadGuid<Orv::GUID_BEZIER_PATH>(e, "uid");
    name = ReadString(e, "name", "");
    points = ParsePointList(ReadString(e, "points", ""));
    tangents = ParsePointList(ReadString(e, "tangents", ""));
}

void MBezierPath::Write(pugi::xml_node e) const {
    WriteGuid(e, "uid", uid);
    if (!name.empty()) WriteString(e, "name", name);
    if (!points.empty()) WriteString(e, "points", PointListToString(points));
    if (!tangents.empty()) WriteString(e, "tangents", PointListToString(tangents));
}

} // namespace Generated
