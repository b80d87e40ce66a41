#pragma once
// The "BezierPath" element of a scene's bezier_paths.xml: a named list of
// points, each with a tangent. Point lists are numbers separated by ";",
// taken in pairs: "0;0;100;50" is (0, 0) and (100, 50).
#include <string>
#include <vector>

#include "records/Generated.h"

namespace Generated {

typedef std::vector<TVec2> TPointList;

// The pairs of the ";"-separated numbers of text; an unpaired last number
// is dropped, an empty text gives no points.
TPointList ParsePointList(const std::string& text);
// Every number of the list joined by ";".
std::string PointListToString(const TPointList& points);

class MBezierPath : public Orv::ISerializable {
public:
    MBezierPath() = default;

    void Reserved(void*) override {}
    // "uid" always; "name", "points" and "tangents" only when not empty.
    void Write(pugi::xml_node element) const override;
    void Read(const pugi::xml_node& element) override;

    Orv::GuidT<Orv::GUID_BEZIER_PATH> uid;
    std::string name;
    TPointList points;
    TPointList tangents;
};

} // namespace Generated
