// Descriptor names: the curve unit's SANS table (whose 32 names the 2-D
// unit's parameter names start with too) and its reflectometry table.
// Entries 33 to 40 of each table are blank.
#pragma once

namespace rl::curve {

// Holds the default descriptor names of SANS and reflectometry curves. Position is the meaning:
// entry k, from 0, names descriptor k + 1, and code such as pdf_of picks values by that number, so
// entries must not be moved. The shared blocks and the typed write turn these texts into
// 30-character fields, which limits their useful length.
inline constexpr const char* kSansNames[32] = {
    "Theta-0 Detector offset angle", "X0 cms Beam centre", "Y0 cms Beam centre",
    "Delta-R cms regrouping step", "SD m Sample-detector distance",
    "Angstroms incident wavelength", "m collimation distance", "concentration",
    "ISUM central window sum", "flux monitor counts", "degrees detector sector width",
    "degrees sector orientation", "% FWHM_wavelength spread", "mm source slit width x",
    "mm source slit height y", "mm sample width x", "mm sample height y",
    "mm detector x pixel size", "mm detector y pixel size", "degrees sample normal/beam",
    "K sample temperature", "sample transmission", "mm sample thickness",
    "counting time secs", "reserved", "reserved", "reserved", "reserved", "reserved",
    "reserved", "reserved", "reserved"};

// Numbered like the SANS table, though entry 4 is a slit distance here, not a regrouping step. The
// empty texts at 20, 22 and 23 hold their places, so the counting time stays at 24.
inline constexpr const char* kReflNames[32] = {
    "Theta-0 Detector offset angle", "X0 cms Beam centre", "Y0 cms Beam centre",
    "S2_S m Slit2-sample distance", "SD m Sample-detector distance",
    "Angstroms incident wavelength", "m collimation S1_S2 distance", "concentration",
    "ISUM central window sum", "flux monitor counts", "mm S1_width x  (if fixed)",
    "mm S1_height y", "% wavelength spread", "mm S2_width x  (if fixed)",
    "mm S2_height y", "mm sample width x", "mm sample height y",
    "mm detector x pixel size", "mm detector y pixel size", "", "K sample temperature",
    "", "", "counting time secs", "reserved", "reserved", "reserved", "reserved",
    "reserved", "reserved", "reserved", "reserved"};

}  // namespace rl::curve
