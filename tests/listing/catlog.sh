# catlog on real directories, driven by a gfortran caller.
. "$ROOT/tests/support/common.sh"
export LC_ALL=C
mkdir a b c
touch a/012345 a/012346 a/notes.txt
touch b/g012345.001 b/012345 b/g01234x.001 b/0123456 b/gabc b/h012345.001 \
      b/g000007.123.old b/g123456x999 b/012345.dat b/g000042.00 b/12345 b/g999999.999_with_a_long_tail
touch c/000001 c/000002 c/000003 c/000004 c/000005

"$BIN/catlog_caller" > out.txt 2> err.txt <<'IN'
   20 ls -1 a > lis.tmp
   20 (cd b && ls -1 g??????.??? 0?????*) > lis.tmp
   20 ls -1 b > lis.tmp; : ?
   20 (cd b && ls -1) > lis.tmp; : g?
    3 ls -1 c > lis.tmp
    0 ls -1 c > lis.tmp
   20 true
   20 no_such_command_here 2> /dev/null
   20 mkdir lis.tmp
   20 rmdir lis.tmp
   20 DIRCOM a > lis.tmp
IN
cat > want.txt <<'W'
dircom [ls -1               ] [ls ]
nfound  2 lis.tmp left F
   012345              |  12345   0
   012346              |  12346   0
   ####################
nfound  4 lis.tmp left F
   012345              |  12345   0
   012345              |  12345   0
   012345              |  12345   0
   g012345.001         |  12345   1
   ####################
nfound  3 lis.tmp left F
   012345              |  12345   0
   012345              |  12345   0
   012345              |  12345   0
   ####################
nfound  7 lis.tmp left F
   012345              |  12345   0
   012345              |  12345   0
   012345              |  12345   0
   g000007.123         |      7 123
   g012345.001         |  12345   1
   g123456x999         | 123456 999
   g999999.999         | 999999 999
   ####################
nfound  3 lis.tmp left F
   000001              |      1   0
   000002              |      2   0
   000003              |      3   0
   ####################
nfound  0 lis.tmp left F
   ####################
nfound  0 lis.tmp left F
   ####################
nfound  0 lis.tmp left F
   ####################
error using local temporary file lis.tmp
nfound -7 lis.tmp left T
   ####################
nfound  0 lis.tmp left F
   ####################
nfound  2 lis.tmp left F
   012345              |  12345   0
   012346              |  12346   0
   ####################
W
check_file "catlog on directories" want.txt out.txt
finish
