// The floor of any libhdf5 writer: a file's tree (groups, datasets,
// attributes, their types, shapes and bytes) taken once from a file SasView
// wrote, then made again through libhdf5 alone, with nothing else to do.
#pragma once

#include <hdf5.h>

#include <string>
#include <vector>

namespace bench {

struct Attr {
  std::string name;
  hid_t type, space;
  std::vector<char> bytes;
};

struct Node {
  std::string name;
  bool group = true;
  std::vector<Attr> attrs;
  hid_t type = -1, space = -1;  // datasets
  std::vector<char> bytes;
  std::vector<Node> children;
};

inline std::vector<Attr> attrs_of(hid_t obj) {
  std::vector<Attr> out;
  H5O_info_t info;
  H5Oget_info(obj, &info);
  for (hsize_t k = 0; k < info.num_attrs; ++k) {
    hid_t a = H5Aopen_by_idx(obj, ".", H5_INDEX_CRT_ORDER, H5_ITER_INC, k, H5P_DEFAULT,
                             H5P_DEFAULT);
    if (a < 0) a = H5Aopen_by_idx(obj, ".", H5_INDEX_NAME, H5_ITER_INC, k, H5P_DEFAULT, H5P_DEFAULT);
    char name[256];
    H5Aget_name(a, sizeof name, name);
    Attr at{name, H5Aget_type(a), H5Aget_space(a), {}};
    at.bytes.resize(H5Tget_size(at.type) * H5Sget_simple_extent_npoints(at.space));
    H5Aread(a, at.type, at.bytes.data());  // variable-length strings: pointers, kept alive
    H5Aclose(a);
    out.push_back(std::move(at));
  }
  return out;
}

inline Node tree_of(hid_t g, const std::string& name) {
  Node n{name, true, attrs_of(g)};
  H5G_info_t info;
  H5Gget_info(g, &info);
  for (hsize_t k = 0; k < info.nlinks; ++k) {
    char child[256];
    H5Lget_name_by_idx(g, ".", H5_INDEX_NAME, H5_ITER_INC, k, child, sizeof child, H5P_DEFAULT);
    H5O_info_t oi;
    H5Oget_info_by_name(g, child, &oi, H5P_DEFAULT);
    if (oi.type == H5O_TYPE_GROUP) {
      hid_t c = H5Gopen2(g, child, H5P_DEFAULT);
      n.children.push_back(tree_of(c, child));
      H5Gclose(c);
    } else {
      hid_t d = H5Dopen2(g, child, H5P_DEFAULT);
      Node ds{child, false, attrs_of(d), H5Dget_type(d), H5Dget_space(d)};
      ds.bytes.resize(H5Tget_size(ds.type) * H5Sget_simple_extent_npoints(ds.space));
      H5Dread(d, ds.type, H5S_ALL, H5S_ALL, H5P_DEFAULT, ds.bytes.data());
      H5Dclose(d);
      n.children.push_back(std::move(ds));
    }
  }
  return n;
}

// The tree of the file at path (kept open: its strings stay valid).
inline Node read_tree(const std::string& path) {
  hid_t f = H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
  if (f < 0) return {};
  return tree_of(f, "/");
}

inline void put_attrs(hid_t obj, const std::vector<Attr>& attrs) {
  for (const auto& a : attrs) {
    hid_t id = H5Acreate2(obj, a.name.c_str(), a.type, a.space, H5P_DEFAULT, H5P_DEFAULT);
    H5Awrite(id, a.type, a.bytes.data());
    H5Aclose(id);
  }
}

inline void put_children(hid_t g, const Node& n) {
  for (const auto& c : n.children) {
    if (c.group) {
      hid_t id = H5Gcreate2(g, c.name.c_str(), H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
      put_attrs(id, c.attrs);
      put_children(id, c);
      H5Gclose(id);
    } else {
      hid_t id = H5Dcreate2(g, c.name.c_str(), c.type, c.space, H5P_DEFAULT, H5P_DEFAULT,
                            H5P_DEFAULT);
      H5Dwrite(id, c.type, H5S_ALL, H5S_ALL, H5P_DEFAULT, c.bytes.data());
      put_attrs(id, c.attrs);
      H5Dclose(id);
    }
  }
}

// Writes the tree as a new file; false when libhdf5 refused.
inline bool write_tree(const Node& root, const std::string& path) {
  hid_t f = H5Fcreate(path.c_str(), H5F_ACC_EXCL, H5P_DEFAULT, H5P_DEFAULT);
  if (f < 0) return false;
  put_attrs(f, root.attrs);
  put_children(f, root);
  return H5Fclose(f) >= 0;
}

inline int count(const Node& n, int what) {  // 0 groups, 1 datasets, 2 attributes
  int k = what == 2 ? static_cast<int>(n.attrs.size()) : 0;
  for (const auto& c : n.children) k += count(c, what) + (what == (c.group ? 0 : 1));
  return k;
}

}  // namespace bench
