# The first inputs: a drop file of each kind as a board writes it.
out="$2"
mkdir -p "$out"
printf '2\r\n7\r\n115200\r\nBoard 1.0\r\n27\r\nBob Marx\r\nEDITOR\r\n100\r\n45\r\n1\r\n3\r\n' > "$out/door32"
{ printf 'COM1:\r\n2400\r\n8\r\n4\r\n'; for i in $(seq 5 18); do printf '0\r\n'; done
  printf '126\r\nGR\r\n'; for i in $(seq 21 25); do printf '0\r\n'; done; printf '12\r\n'
  for i in $(seq 27 52); do printf 'x\r\n'; done; } > "$out/doorsys"
{ printf '27\r\nEDITOR\r\nBob Marx\r\n'; for i in $(seq 4 13); do printf '0\r\n'; done
  printf '1\r\n0\r\n3600.00\r\n'; } > "$out/chain"
printf 'B\r\nP\r\nM\r\nCOM1\r\n2400 BAUD,N,8,1\r\n0\r\nBOB\r\nMARX\r\nL\r\n1\r\n30\r\n58\r\n-1\r\n' > "$out/dorinfo"
printf 'a\xff\xff\xff\xfa\x1f\x00\x50\x00\x19\xff\xf0\r\n' > "$out/telnet"
