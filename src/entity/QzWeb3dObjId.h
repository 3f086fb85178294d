// View-object ids: "prefix_n" names that the web viewer gives scene objects, numbered per
// prefix by the owning document. An update of an entity that has a number answers false.
#pragma once

#include "Varnholt/VarnholtExport.h"

#include <cstdint>
#include <map>
#include <string>

class VARNHOLT_API QzWeb3dObjIdGenerator {
public:
    // The next number for the prefix (1 for a new prefix) and its text "prefix_n".
    int genNextId(const std::string& prefix, std::string& idText);

protected:
    QzWeb3dObjIdGenerator() = default;
    QzWeb3dObjIdGenerator(const QzWeb3dObjIdGenerator&) = default;
    QzWeb3dObjIdGenerator& operator=(const QzWeb3dObjIdGenerator&) = default;
    virtual ~QzWeb3dObjIdGenerator() = default;

private:
    std::map<std::string, int> lastNumbers_;
};

class VARNHOLT_API QzHasWeb3dObjId {
public:
    explicit QzHasWeb3dObjId(const std::string& prefix) : prefix_(prefix) {}
    virtual ~QzHasWeb3dObjId() = default;

    // Draws a number from the generator unless the entity has one already.
    bool updateWeb3dObjId(QzWeb3dObjIdGenerator* generator);
    // Lets the next update draw a new number; the old text stays until then.
    void resetWeb3dObjId() { number_ = 0; }
    int getWeb3dObjId() const { return number_; }
    std::string getWeb3dObjIdStr() const { return idText_; }
    const std::string& Web3dObjIdPrefix() const { return prefix_; }
    // The number read back from a document file, which component paths with saved ids name.
    int getSavedWeb3dObjId() const { return savedNumber_; }
    void setSavedWeb3dObjId(int number) { savedNumber_ = number; }

private:
    int savedNumber_ = 0;
    std::string prefix_;
    int number_ = 0;
    std::string idText_;
};
