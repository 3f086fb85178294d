// QzTessellation (the detail settings and the query interface of a faceting), cvTessellation
// (kernel body faceting and three analytic mesh generators) and cvFacetStore, the indexed facet
// data they fill. Queries answer 0, -1 or null out of range; runs answer false on failure.
#pragma once

#include "Varnholt/VarnholtExport.h"
#include "QzModel/PK_facet.h"
#include "kernel/pkMemory.h"
#include "zRCommonBase/zRPoint.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

class zRcbSphere;
class zRcbSurface;
class zRcbTrimmedCurve;

enum QzTessellationDetailLevel : std::int32_t {
    QzTessellationDetailLevel_Coarse = 1,
    QzTessellationDetailLevel_Normal = 2,
    QzTessellationDetailLevel_Fine = 3
};

using QzFacetTriple = double[3];
using QzFacetPair = double[2];

struct cvFacetEdge;
struct cvFacetFace;

struct cvFacetPoint {
    std::int32_t index = 0;
    double position[3] = {0, 0, 0};
};

struct cvFacetVertex {
    std::int32_t index = 0;
    std::int32_t point = -1;
    double normal[3] = {0, 0, 0};
    double param[2] = {0, 0};
};

struct cvFacetFin {
    std::int32_t index = 0;
    std::int32_t mate = -1;
    std::int32_t startVertex = -1;
    std::int32_t endVertex = -1;
    cvFacetEdge* edge = nullptr;
};

struct cvFacet {
    std::int32_t index = 0;
    std::vector<std::int32_t> fins;
    cvFacetFace* face = nullptr;
};

struct cvFacetFace {
    std::int64_t id = 0;
    std::vector<std::int32_t> facets;
};

struct cvFacetEdge {
    std::int64_t id = 0;
    std::vector<std::int32_t> fins;
};

// The records of one faceting or generator run; every record is owned here and knows its own
// position.
class VARNHOLT_API cvFacetStore {
public:
    explicit cvFacetStore(std::int64_t body) : bodyTag(body) {}
    cvFacetStore(const cvFacetStore&) = delete;
    cvFacetStore& operator=(const cvFacetStore&) = delete;

    cvFacetFace* FaceRecord(int id);
    cvFacetEdge* EdgeRecord(int id);

    cvFacetPoint* AddPoint(double x, double y, double z);
    cvFacetVertex* AddVertex(int point);
    // -1 (nothing added) when either vertex is not one of the store's.
    int AddFin(int startVertex, int endVertex, cvFacetEdge* edge);
    // Fins first->b, b->c, c->first with (b, c) = (second, third), or swapped when flipped; -1
    // and no facet when a fin fails (fins added before the failure stay).
    int AddFacet(int first, int second, int third, cvFacetFace* face, bool flip);
    // A new vertex on the same point; with a surface, its parameters and normal there.
    cvFacetVertex* CopyVertex(int vertex, const zRcbSurface* surface);
    // The vertex of `shared` with the point's sphere parameters, or a new one added to it.
    int AddSphereVertex(const zRcbSphere& sphere, const zRPoint3<double>& point,
                        std::set<int>& shared);

    bool ValidVertex(int vertex) const {
        return vertex >= 0 && vertex < static_cast<int>(vertices.size());
    }

    std::int64_t bodyTag = 0;
    std::vector<std::unique_ptr<cvFacetPoint>> points;
    std::vector<std::unique_ptr<cvFacetVertex>> vertices;
    std::vector<std::unique_ptr<cvFacetFin>> fins;
    std::vector<std::unique_ptr<cvFacet>> facets;
    std::map<std::int32_t, std::unique_ptr<cvFacetFace>> faces;
    std::map<std::int32_t, std::unique_ptr<cvFacetEdge>> edges;
};

class VARNHOLT_API QzTessellation {
public:
    // Indexed by the quality index; lookups clamp it to 1..7.
    static const double _sQualityFactors[8];

    virtual ~QzTessellation() = default;

    virtual bool Tessellate() = 0;
    virtual int FacetCount() const = 0;
    virtual const std::vector<int>* FaceFacets(int faceId) const = 0;
    virtual std::int64_t FacetFace(int facet) const = 0;
    virtual const std::vector<int>* FacetFins(int facet) const = 0;
    virtual int FinCount() const = 0;
    virtual const std::vector<int>* EdgeFins(int edgeId) const = 0;
    virtual std::int64_t FinEdge(int fin) const = 0;
    virtual int FinMate(int fin) const = 0;
    virtual std::vector<int> FinVertices(int fin) const = 0;
    virtual int VertexCount() const = 0;
    virtual const QzFacetTriple* VertexNormal(int vertex) const = 0;
    virtual const QzFacetPair* VertexParam(int vertex) const = 0;
    virtual int VertexPoint(int vertex) const = 0;
    virtual const QzFacetTriple* PointPosition(int point) const = 0;

    QzTessellationDetailLevel DetailLevel() const { return detailLevel; }
    void SetDetailLevel(QzTessellationDetailLevel level);

    QzTessellationDetailLevel detailLevel = QzTessellationDetailLevel_Normal;
    std::int32_t qualityIndex = 3;
    double chordFactor = 0.5;
    double planeFactor = 2.0;
    double curveAngle = 0.26179938779915;
    double curveTolerance = 0.0006092517542641666;
    bool flag = false;

protected:
    // The kernel tolerances for a body whose box diagonal is `size`.
    void GetFacetParameters(double size, double& chordTolerance, double& planeTolerance) const;

    QzTessellation() = default;
    QzTessellation(const QzTessellation&) = default;
    QzTessellation& operator=(const QzTessellation&) = default;
};

class VARNHOLT_API cvTessellation : public QzTessellation {
public:
    explicit cvTessellation(cvBody body = 0) : bodyTag(body) {}
    cvTessellation(const cvTessellation&) = delete;
    cvTessellation& operator=(const cvTessellation&) = delete;
    ~cvTessellation() override = default;

    bool Tessellate() override;
    int FacetCount() const override;
    const std::vector<int>* FaceFacets(int faceId) const override;
    std::int64_t FacetFace(int facet) const override;
    const std::vector<int>* FacetFins(int facet) const override;
    int FinCount() const override;
    const std::vector<int>* EdgeFins(int edgeId) const override;
    std::int64_t FinEdge(int fin) const override;
    int FinMate(int fin) const override;
    std::vector<int> FinVertices(int fin) const override;
    int VertexCount() const override;
    const QzFacetTriple* VertexNormal(int vertex) const override;
    const QzFacetPair* VertexParam(int vertex) const override;
    int VertexPoint(int vertex) const override;
    const QzFacetTriple* PointPosition(int point) const override;

    // A tube: the closed profile swept along the path, with optional caps and edge fins.
    bool TessellateSweep(const zRcbTrimmedCurve& profile, const zRcbTrimmedCurve& path,
                         int sideFace, int startCapFace, int endCapFace, int startEdge, int endEdge,
                         int pathEdge, bool append);
    // A cone from the closed base curve to the far end of the axis segment.
    bool TessellateCone(const zRcbTrimmedCurve& baseCurve, const zRcbTrimmedCurve& axis,
                        int sideFace, int baseFace, int baseEdge, bool append);
    // A whole sphere centred at the origin.
    bool TessellateSphere(const zRcbSphere& sphere, int face, bool append);

    cvFacetStore* Store() const { return store.get(); }

    cvBody bodyTag = 0;
    std::vector<cvBody> bodies;
    std::unique_ptr<cvFacetStore> store;

private:
    // The generators' curve tolerance and angle: level 1 holds zeros, which would not sample.
    void SamplingTolerances(double& distance, double& angleDegrees) const;
    bool SampleCurve(const zRcbTrimmedCurve& curve, std::vector<double>& parameters,
                     std::vector<zRPoint3<double>>& points) const;
    bool BeginGenerator(int firstFace, bool append);
    const cvFacetFin* Fin(int fin) const;
    const cvFacetVertex* Vertex(int vertex) const;
};

// The store of a faceting result, built table by table; null when one of the six point, normal
// and parameter tables is missing. Entries that point outside the counts are skipped.
VARNHOLT_API std::unique_ptr<cvFacetStore> BuildFacetStore(const PK_TOPOL_facet_2_r_t& result,
                                                           cvBody body);
